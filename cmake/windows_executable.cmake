# What Windows reads of tarnwick.exe before it runs it: the oldest Windows it runs on and no link
# time in its PE header, and its resources, compiled by the resource compiler (windres): the
# application manifest and the version resource, whose numbers and copyright line come from the
# project's version and from LICENSE, so that each is written in one place only.

# Vista (6.0) is the oldest Windows with every function the program imports (GetTickCount64,
# which the thread runtime calls). The header says so, so that an older Windows refuses the
# program at once rather than failing as it runs. Without the link time in the header, two
# builds of the same sources are the same bytes.
target_link_options(tarnwick PRIVATE
  -Wl,--major-os-version,6,--minor-os-version,0,--major-subsystem-version,6,--minor-subsystem-version,0
  -Wl,--no-insert-timestamp)

enable_language(RC)

set(tarnwick_windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(tarnwick_manifest ${tarnwick_windows_dir}/tarnwick.exe.manifest)

# A Windows version is four numbers: major, minor, patch, tweak; the missing ones are 0.
set(tarnwick_version_numbers "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number "${PROJECT_VERSION_${part}}")
  if(number STREQUAL "")
    set(number 0)
  endif()
  list(APPEND tarnwick_version_numbers ${number})
endforeach()
list(JOIN tarnwick_version_numbers "," tarnwick_version_numbers)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE tarnwick_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT tarnwick_copyright OR tarnwick_copyright MATCHES "[\"\\\\]")
  message(FATAL_ERROR "LICENSE has no copyright line that a resource string can hold")
endif()

set(tarnwick_rc ${PROJECT_BINARY_DIR}/packaging/windows/tarnwick.rc)
configure_file(${tarnwick_windows_dir}/tarnwick.rc.in ${tarnwick_rc} @ONLY)
set_property(SOURCE ${tarnwick_rc} APPEND PROPERTY OBJECT_DEPENDS ${tarnwick_manifest})

# An object library of its own: the compile options of the C++ targets are not windres's.
add_library(tarnwick_resources OBJECT ${tarnwick_rc})
target_link_libraries(tarnwick PRIVATE tarnwick_resources)
