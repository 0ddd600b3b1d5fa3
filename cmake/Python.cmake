# Builds varnesk._core with pybind11 against Debian's own Python (the first
# python3 on PATH may be another one, without Debian's NumPy), and puts the
# package's Python files beside it.
if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 CONFIG REQUIRED)
pybind11_add_module(varnesk_python MODULE
  python/module.cpp
  python/file_reads.cpp
  python/numpy_columns.cpp
  python/python_fields.cpp
)
target_link_libraries(varnesk_python PRIVATE varnesk_formats varnesk_warnings)
set(VARNESK_PYTHON_DIR ${CMAKE_BINARY_DIR}/python)
set_target_properties(varnesk_python PROPERTIES OUTPUT_NAME _core
                      LIBRARY_OUTPUT_DIRECTORY ${VARNESK_PYTHON_DIR}/varnesk)
file(GLOB varnesk_python_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/python/varnesk/*.py)
foreach(file ${varnesk_python_files})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${VARNESK_PYTHON_DIR}/varnesk/${name} COPYONLY)
endforeach()
