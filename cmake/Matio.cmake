# matio (MAT files), the HDF5 it writes v7.3 with and the zlib of MAT v7, for
# the tool's convert.
# A build for another platform or word size, where Debian's libraries do not
# link, makes the tool without convert, which then says so.
function(find_matio)
  set(VARNESK_MATIO_FOUND FALSE PARENT_SCOPE)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(VARNESK_MATIO_PC QUIET IMPORTED_TARGET matio hdf5 zlib)
  endif()
  if(NOT VARNESK_MATIO_PC_FOUND)
    message(WARNING "matio, HDF5 or zlib not found (libmatio-dev, libhdf5-dev, zlib1g-dev): "
                    "varnesk is built without convert")
    return()
  endif()
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_INCLUDES ${VARNESK_MATIO_PC_INCLUDE_DIRS})
  set(CMAKE_REQUIRED_LIBRARIES PkgConfig::VARNESK_MATIO_PC)
  check_cxx_source_compiles("#include <hdf5.h>
#include <matio.h>
int main() { return Mat_CreateVer(nullptr, nullptr, MAT_FT_MAT73) != nullptr || H5open() < 0; }"
                            VARNESK_MATIO_LINKS)
  if(NOT VARNESK_MATIO_LINKS)
    message(STATUS "matio and HDF5 do not link for this target: varnesk is built without convert")
    return()
  endif()
  if(NOT TARGET varnesk_matio)
    add_library(varnesk_matio INTERFACE)
    target_link_libraries(varnesk_matio INTERFACE PkgConfig::VARNESK_MATIO_PC)
  endif()
  set(VARNESK_MATIO_FOUND TRUE PARENT_SCOPE)
endfunction()
