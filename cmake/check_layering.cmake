# Checks every source of src/ against the layering, as a build step (cmake -P), so that a fault
# fails the build with a line naming the file, the include and the rule:
# - an include of another layer's file, in any spelling ("console/x.hpp", <console/x.hpp>,
#   "../console/x.hpp", "# include"), only of a layer that the source's layer may use, and in a
#   header only of one its layer links PUBLIC, since whoever includes the header needs it too;
# - the operating system's headers, and the standard ones that reach the system's clock, threads
#   or files, only under src/platform/: the platform layer makes every system call;
# - no files that include each other in a loop.
# Variables: SOURCE_DIR (the project's src/), LAYERS (the folders), STAMP (touched on success),
# and for each layer L: L_USES (the layers it may use), L_ALL (every target L links) and L_PUBLIC
# (those it links PUBLIC), each a comma-separated list.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" layers "${LAYERS}")

# Headers of the system: POSIX, Linux and Win32, and <chrono>, <thread>, <fstream>, <cstdio>,
# <ctime> (the jump's waits and deadline are platform calls).
set(systemHeaderPattern
    "^(unistd|fcntl|dirent|termios|poll|signal|pthread|time|dlfcn|pwd|grp|netdb|spawn)\\.h$|^(sys|linux|asm|arpa|netinet)/|^csignal$|^chrono$|^thread$|^fstream$|^cstdio$|^ctime$|^stdio\\.h$|^(windows|winbase|winnt|wincon|winuser|winioctl|fileapi|processenv|synchapi|handleapi|io|conio|direct|process|shlwapi|shellapi|winsock2|ws2tcpip)\\.h$")

set(faults "")
set(files "")
foreach(layer IN LISTS layers)
  string(REPLACE "," ";" uses "${${layer}_USES}")
  string(REPLACE "," ", " usesShown "${${layer}_USES}")
  string(REPLACE "," ";" exported "${${layer}_PUBLIC}")
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.hpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    get_filename_component(sourceDirectory "${source}" DIRECTORY)
    list(APPEND files "${name}")
    set("includes_${name}" "")
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1;\\2" parts
                           "${line}")
      list(GET parts 0 opening)
      list(GET parts 1 included)
      # A project file: from src/ ("console/x.hpp", <console/x.hpp>), or from the source's own
      # folder ("x.hpp", "../console/x.hpp").
      string(REGEX MATCH "^[^/]+" first "${included}")
      set(project "")
      if(first IN_LIST layers)
        set(project "${included}")
      elseif(opening STREQUAL "\"" AND EXISTS "${sourceDirectory}/${included}")
        get_filename_component(resolved "${sourceDirectory}/${included}" ABSOLUTE)
        file(RELATIVE_PATH project "${SOURCE_DIR}" "${resolved}")
      endif()
      if(project STREQUAL "")
        if(NOT layer STREQUAL "platform" AND included MATCHES "${systemHeaderPattern}")
          string(APPEND faults "  ${name}: ${line}: a system header, which only src/platform/ "
                               "may include\n")
        endif()
        continue()
      endif()
      list(APPEND "includes_${name}" "${project}")
      string(REGEX MATCH "^[^/]+" other "${project}")
      if(other STREQUAL layer)
        continue()
      endif()
      if(NOT other IN_LIST uses)
        string(APPEND faults "  ${name}: ${line}: ${layer} may use only: ${usesShown}\n")
      elseif(source MATCHES "\\.hpp$" AND NOT "tarnwick_${other}" IN_LIST exported)
        string(APPEND faults "  ${name}: ${line}: a header of ${layer} may include only the "
                             "layers tarnwick_${layer} links PUBLIC\n")
      endif()
    endforeach()
  endforeach()
endforeach()
# Files that include nothing still in the set are taken away until none is left; what stays
# includes itself through the others.
set(left ${files})
set(removed TRUE)
while(left AND removed)
  set(removed FALSE)
  foreach(name IN LISTS left)
    set(waiting FALSE)
    foreach(included IN LISTS "includes_${name}")
      if(included IN_LIST left)
        set(waiting TRUE)
        break()
      endif()
    endforeach()
    if(NOT waiting)
      list(REMOVE_ITEM left "${name}")
      set(removed TRUE)
    endif()
  endforeach()
endwhile()
foreach(name IN LISTS left)
  string(APPEND faults "  ${name} is in an include loop, or includes a file that is\n")
endforeach()

if(faults)
  message(FATAL_ERROR "A source breaks the layering:\n${faults}")
endif()
file(TOUCH "${STAMP}")
