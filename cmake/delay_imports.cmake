# Import libraries that load their DLL at the first call of one of its
# functions instead of at the program's start (dlltool's delay-load import
# libraries, resolved by __delayLoadHelper2 from libdelayimp). For system DLLs
# that the program needs only for a dialog or a sound: the start of the
# program then does not load them, nor what they load in turn.
#
# pakelo_delay_import(<variable> <dll> <function@argument bytes>...) makes the
# library at configure time and sets <variable> to its path. The functions are
# given with their 32-bit __stdcall decoration; the 64-bit library drops it.
function(pakelo_delay_import variable dll)
  get_filename_component(name ${dll} NAME_WE)
  set(folder ${CMAKE_BINARY_DIR}/delay_imports)
  set(def ${folder}/${name}.def)
  set(library ${folder}/lib${name}_delay.a)
  set(text "LIBRARY ${dll}\nEXPORTS\n")
  foreach(function ${ARGN})
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(REGEX REPLACE "@[0-9]+$" "" function ${function})
    endif()
    string(APPEND text "    ${function}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${def} CONTENT "${text}" @ONLY)
  set(kill_at)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(kill_at --kill-at)
  endif()
  if(NOT EXISTS ${library} OR ${def} IS_NEWER_THAN ${library})
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll} --output-delaylib ${library}
                            ${kill_at}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dlltool could not make the delay-load library of ${dll}")
    endif()
  endif()
  set(${variable} ${library} PARENT_SCOPE)
endfunction()
