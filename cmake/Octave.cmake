# Finds what an Octave MEX file is compiled against: the include folder that
# holds Octave's own mex.h, as mkoctfile reports it.
function(find_octave_mex)
  find_program(MKOCTFILE mkoctfile REQUIRED)
  find_program(OCTAVE_CLI octave-cli REQUIRED)
  execute_process(COMMAND ${MKOCTFILE} -p OCTINCLUDEDIR
                  OUTPUT_VARIABLE include_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS "${include_dir}/mex.h")
    message(FATAL_ERROR "mkoctfile reports ${include_dir}, which holds no mex.h")
  endif()
  set(OCTAVE_MEX_INCLUDE_DIRS ${include_dir} PARENT_SCOPE)
  set(OCTAVE_CLI ${OCTAVE_CLI} PARENT_SCOPE)
endfunction()
