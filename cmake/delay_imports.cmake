# Import libraries that load their DLL at the first call of one of its
# functions instead of at the program's start (dlltool's delay-load import
# libraries, resolved by __delayLoadHelper2 from libdelayimp). For system DLLs
# that the program needs only for a dialog or a sound: the start of the
# program then does not load them, nor what they load in turn.
#
# 64-bit only: the 32-bit delay-load thunks of this toolchain (binutils 2.40,
# mingw-w64 10) call a null address at the first call; the 32-bit build
# imports the DLLs as usual.
#
# pakelo_delay_import(<variable> <dll> <function>...) makes the library at
# configure time and sets <variable> to its path; in the 32-bit build it sets
# <variable> to the DLL's ordinary import library.
function(pakelo_delay_import variable dll)
  get_filename_component(name ${dll} NAME_WE)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(${variable} ${name} PARENT_SCOPE)
    return()
  endif()
  set(folder ${CMAKE_BINARY_DIR}/delay_imports)
  set(def ${folder}/${name}.def)
  set(library ${folder}/lib${name}_delay.a)
  set(text "LIBRARY ${dll}\nEXPORTS\n")
  foreach(function ${ARGN})
    string(APPEND text "    ${function}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${def} CONTENT "${text}" @ONLY)
  if(NOT EXISTS ${library} OR ${def} IS_NEWER_THAN ${library})
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll} --output-delaylib ${library}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dlltool could not make the delay-load library of ${dll}")
    endif()
  endif()
  set(${variable} ${library} PARENT_SCOPE)
endfunction()
