# Plants each fault of the layering in a fresh copy of the sources, configures and checks the
# copy, and fails unless the configure or the check fails with the expected line; the sources as
# they are must pass. Variables: PROJECT_DIR, SCRATCH (a directory of its own), GENERATOR.
cmake_minimum_required(VERSION 3.25)

# fault(NAME FILE OLD NEW EXPECTED): in the copy, OLD in FILE (below the copy) becomes NEW;
# EXPECTED is a regular expression that the failure's output must match. An empty NAME checks
# the sources unchanged, which must pass.
function(fault name file old new expected)
  set(copy "${SCRATCH}/source")
  file(REMOVE_RECURSE "${SCRATCH}")
  file(MAKE_DIRECTORY "${copy}")
  foreach(part CMakeLists.txt cmake src packaging)
    file(COPY "${PROJECT_DIR}/${part}" DESTINATION "${copy}")
  endforeach()
  if(NOT name STREQUAL "")
    file(READ "${copy}/${file}" text)
    string(FIND "${text}" "${old}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: ${file} does not hold '${old}'")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
    file(WRITE "${copy}/${file}" "${text}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${copy}" -B "${SCRATCH}/build" -G "${GENERATOR}"
                          -DBUILD_TESTING=OFF
                  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(configured EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${SCRATCH}/build" --target tarnwick_layering
                    RESULT_VARIABLE checked OUTPUT_VARIABLE checkOutput ERROR_VARIABLE checkOutput)
    string(APPEND output "${checkOutput}")
  else()
    set(checked 1)
  endif()
  if(name STREQUAL "")
    if(NOT checked EQUAL 0)
      message(FATAL_ERROR "the sources as they are fail the layering:\n${output}")
    endif()
    return()
  endif()
  if(checked EQUAL 0)
    message(FATAL_ERROR "${name}: passed the layering")
  endif()
  # CMake breaks a long message into lines.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "${name}: failed without the line '${expected}':\n${output}")
  endif()
  message(STATUS "${name}: refused")
endfunction()

set(record src/doorstate/door_state_record.cpp)
set(recordInclude "#include \"platform/process.hpp\"")
fault("" "" "" "" "")
fault("an upward include in angle brackets" ${record} "${recordInclude}"
      "${recordInclude}\n#include <console/screen.hpp>"
      "doorstate/door_state_record.cpp: #include <console/screen.hpp>: doorstate may use only: platform, common")
fault("an upward include by a relative path" ${record} "${recordInclude}"
      "${recordInclude}\n#include \"../console/screen.hpp\""
      "doorstate/door_state_record.cpp: #include \"../console/screen.hpp\": doorstate may use only")
fault("an upward include spelt with a blank" ${record} "${recordInclude}"
      "${recordInclude}\n# include \"console/screen.hpp\""
      "doorstate/door_state_record.cpp: # include \"console/screen.hpp\": doorstate may use only")
fault("doorstate linking console" src/doorstate/CMakeLists.txt
      "PUBLIC tarnwick_common tarnwick_platform" "PUBLIC tarnwick_common tarnwick_platform tarnwick_console"
      "src/doorstate/CMakeLists.txt: tarnwick_doorstate links tarnwick_console, but doorstate may use only: platform, common")
fault("platform linking app" src/platform/CMakeLists.txt
      "PUBLIC tarnwick_common" "PUBLIC tarnwick_common tarnwick_app"
      "src/platform/CMakeLists.txt: tarnwick_platform links tarnwick_app, but platform may use only: common")
fault("platform including app" src/platform/posix/directory.cpp "#include \"common/text.hpp\""
      "#include \"common/text.hpp\"\n#include \"app/driver.hpp\""
      "platform/posix/directory.cpp: #include \"app/driver.hpp\": platform may use only: common")
fault("a system call outside the platform" src/console/console.cpp "#include \"console/console.hpp\""
      "#include \"console/console.hpp\"\n#include <unistd.h>\nvoid written() { ::write(1, \"\", 0); }"
      "console/console.cpp: #include <unistd.h>: a system header, which only src/platform/ may include")
