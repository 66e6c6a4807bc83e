# Install rules (the binary, its compressed man page, its bash, zsh and fish completion, the
# user's page, the copyright and changelog, the host examples) and the Debian package that
# `cpack -G DEB` builds from them.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(tarnwick_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

# Every version that is packaged needs its own changelog entry and man page header, by hand.
file(STRINGS ${tarnwick_packaging_dir}/changelog tarnwick_changelog_head LIMIT_COUNT 1)
if(NOT tarnwick_changelog_head MATCHES "^tarnwick \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${tarnwick_changelog_head}', "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()
file(STRINGS ${tarnwick_packaging_dir}/tarnwick.1 tarnwick_man_header REGEX "^\\.TH ")
if(NOT tarnwick_man_header MATCHES " \"tarnwick ${PROJECT_VERSION}\" ")
  message(FATAL_ERROR "packaging/tarnwick.1 has '${tarnwick_man_header}', "
                      "not the version ${PROJECT_VERSION}")
endif()

# Debian policy wants manual pages and changelogs compressed with gzip -9n (no name, no time stamp).
find_program(TARNWICK_GZIP gzip REQUIRED)
set(tarnwick_gzipped "")
foreach(tarnwick_source tarnwick.1 changelog)
  set(tarnwick_gz ${PROJECT_BINARY_DIR}/packaging/${tarnwick_source}.gz)
  add_custom_command(
    OUTPUT ${tarnwick_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E copy ${tarnwick_packaging_dir}/${tarnwick_source}
            ${PROJECT_BINARY_DIR}/packaging/${tarnwick_source}
    COMMAND ${TARNWICK_GZIP} -9nf ${PROJECT_BINARY_DIR}/packaging/${tarnwick_source}
    DEPENDS ${tarnwick_packaging_dir}/${tarnwick_source}
    COMMENT "Compressing packaging/${tarnwick_source}"
    VERBATIM)
  list(APPEND tarnwick_gzipped ${tarnwick_gz})
endforeach()
# The user's page: README.md without what only the source tree has.
set(tarnwick_user_page ${PROJECT_BINARY_DIR}/packaging/README.md)
add_custom_command(
  OUTPUT ${tarnwick_user_page}
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/user-page.sh --write ${tarnwick_user_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/scripts/user-page.sh
  COMMENT "Writing the user's page from README.md"
  VERBATIM)
add_custom_target(tarnwick_package_docs ALL DEPENDS ${tarnwick_gzipped} ${tarnwick_user_page})

install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/packaging/tarnwick.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where the bash-completion package looks for a command's completion when it is first completed.
install(FILES ${tarnwick_packaging_dir}/tarnwick.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tarnwick)
# Where Debian's zsh and fish look for a command's completion.
install(FILES ${tarnwick_packaging_dir}/tarnwick.zsh-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions RENAME _tarnwick)
install(FILES ${tarnwick_packaging_dir}/tarnwick.fish-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d RENAME tarnwick.fish)
install(FILES ${tarnwick_user_page} ${tarnwick_packaging_dir}/copyright
        ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The host examples, listed by name; the event script keeps its execute bits.
install(FILES ${tarnwick_packaging_dir}/examples/tarnwick.cron
        ${tarnwick_packaging_dir}/examples/tarnwick-node1.service
        ${tarnwick_packaging_dir}/examples/tarnwick-node1.timer
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS ${tarnwick_packaging_dir}/examples/main-menu-all-nodes.sh
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Lintian's overrides: the static binary's own only when it is static.
set(tarnwick_overrides_sources ${tarnwick_packaging_dir}/tarnwick.lintian-overrides)
if(TARNWICK_STATIC)
  list(APPEND tarnwick_overrides_sources
       ${tarnwick_packaging_dir}/tarnwick-static.lintian-overrides)
endif()
set(tarnwick_overrides "")
foreach(tarnwick_source ${tarnwick_overrides_sources})
  file(READ ${tarnwick_source} tarnwick_overrides_part)
  string(APPEND tarnwick_overrides "${tarnwick_overrides_part}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tarnwick_overrides_sources}
             ${tarnwick_packaging_dir}/changelog ${tarnwick_packaging_dir}/copyright
             ${tarnwick_packaging_dir}/tarnwick.1)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/tarnwick.lintian-overrides
     CONTENT "${tarnwick_overrides}" @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/tarnwick.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarnwick)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The maintainer is the one who signed the changelog's newest entry, as in a Debian source
# package; the copyright file's Upstream-Contact must name the same.
file(STRINGS ${tarnwick_packaging_dir}/changelog tarnwick_changelog_signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- (.*>)  .*$" "\\1" tarnwick_maintainer "${tarnwick_changelog_signature}")
file(STRINGS ${tarnwick_packaging_dir}/copyright tarnwick_upstream_contact REGEX "^Upstream-Contact: ")
if(NOT tarnwick_upstream_contact STREQUAL "Upstream-Contact: ${tarnwick_maintainer}")
  message(FATAL_ERROR "packaging/copyright has '${tarnwick_upstream_contact}', not the "
                      "changelog's maintainer '${tarnwick_maintainer}'")
endif()
set(CPACK_PACKAGE_CONTACT "${tarnwick_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "move a BBS node's caller to another menu")
# The long description, in lines of under 80 characters as Debian wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "On a multi-node bulletin-board host every node keeps the menu that its caller"
  "is in as a menu code in the node's door-state file, NWORK/DOORS.TMP. Tarnwick"
  "rewrites that code so that the host sends the caller on one node to another"
  "menu: doors, logon, main, files, message or sysop, named on its command line"
  "with the node's directory."
  ""
  "It reads and rewrites only the first 256-byte record of the file, in place,"
  "syncs it to disk before it reports the jump, and leaves every other byte"
  "alone. The report is drawn in colour on a terminal and written as plain"
  "code page 437 bytes with CR LF line ends when the output is redirected, as"
  "bulletin-board hosts expect from a door.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# The package is for the machine the binary was built for, named as Debian names it, not for the
# machine that builds it: a cross build packages its own binary.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND CMAKE_CXX_LIBRARY_ARCHITECTURE MATCHES "gnueabihf$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
else()
  message(STATUS "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}: "
                 "the package takes dpkg's")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# bash reads the completion only through the bash-completion package (or a source by hand).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
# A static binary depends on nothing; a dynamic one on what dpkg-shlibdeps finds.
if(TARNWICK_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
