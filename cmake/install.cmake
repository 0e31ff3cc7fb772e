# Installation and the Debian packages.
#
# The game finds its assets only in "data" beside its own executable (resolved
# from the real path of the running binary). The executables therefore live in
# libexec/plumrae, where "data" is a relative symbolic link to the shared data
# in share/games/plumrae, and the commands are relative links to them. Relative
# links keep the tree relocatable: the same layout works under any --prefix, in
# a DESTDIR staging root and in the package.
#
# The commands go to games/ when the prefix is /usr (Debian's place for games,
# so also in the package) and to bin/ under any other prefix, such as ~/.local.
#
# Three packages come out of it, as Debian splits a game: plumrae, the game
# and everything that names it, plumrae-data, the architecture-independent
# assets, and plumrae-check-poems, the collection checker, whose analyser and
# dictionaries (some 90 MB, opened at run time) are its Recommends, so that a
# player who installs the game alone gets none of them.
#
# A packager names the packages' maintainer and the project's home page:
#   cmake -DPLUMRAE_MAINTAINER="Name <address>" -DPLUMRAE_HOMEPAGE=https://...

set(PLUMRAE_MAINTAINER "Unnamed packager <packager@example.invalid>" CACHE STRING
  "Maintainer of the Debian package, as \"Name <address>\"")
set(PLUMRAE_HOMEPAGE "" CACHE STRING
  "The project's home page for the package and the AppStream data (none when empty)")
set(PLUMRAE_SCREENSHOT_URL "" CACHE STRING
  "Published address of a screenshot for the AppStream data (none when empty)")
if(PLUMRAE_MAINTAINER MATCHES "@example\\.invalid>$")
  message(STATUS "PLUMRAE_MAINTAINER is not set: the package names a placeholder maintainer")
endif()

set(PLUMRAE_GAME_DIR libexec/plumrae)
set(PLUMRAE_SHARE_DIR share/games/plumrae)
set(PLUMRAE_DOC_DIR share/doc/plumrae)
set(PLUMRAE_DATA_DOC_DIR share/doc/plumrae-data)
set(PLUMRAE_CHECKER_DOC_DIR share/doc/plumrae-check-poems)
set(PLUMRAE_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(PLUMRAE_STAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/install)
set(PLUMRAE_APP_ID io.github.plumrae.Plumrae)
# Licence notices among the data are documents, not assets.
set(PLUMRAE_NOTICE_REGEX "(LICEN[CS]E|License|license|COPYING|OFL)[^/]*$")

# Installed trees and the package must not depend on the installer's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- the executables and their data -----------------------------------------
# Each program with the component (package) it ships in.
set(PLUMRAE_PROGRAMS plumrae)
set(plumrae_COMPONENT game)
if(TARGET plumrae-check-poems)
  list(APPEND PLUMRAE_PROGRAMS plumrae-check-poems)
  set(plumrae-check-poems_COMPONENT checker)
endif()
foreach(program ${PLUMRAE_PROGRAMS})
  install(TARGETS ${program} RUNTIME DESTINATION ${PLUMRAE_GAME_DIR} COMPONENT ${${program}_COMPONENT})
  # A stripped binary still carries the compiler's notes; Debian's own strip
  # step removes them too.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PLUMRAE_GAME_DIR}/${program}\")
  endif()" COMPONENT ${${program}_COMPONENT})
endforeach()

# Everything in data/ ships, whatever lands there later; the directory is read
# when installing, not when configuring.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/data/ DESTINATION ${PLUMRAE_SHARE_DIR}
  COMPONENT data REGEX "${PLUMRAE_NOTICE_REGEX}" EXCLUDE)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/data/ DESTINATION ${PLUMRAE_DATA_DOC_DIR}
  COMPONENT data FILES_MATCHING REGEX "${PLUMRAE_NOTICE_REGEX}")

# install(FILES) copies a symbolic link as a link, so the links are made once
# in the build tree and installed like any other file.
file(MAKE_DIRECTORY ${PLUMRAE_STAGE_DIR}/game ${PLUMRAE_STAGE_DIR}/commands)
file(CREATE_LINK ../../${PLUMRAE_SHARE_DIR} ${PLUMRAE_STAGE_DIR}/game/data SYMBOLIC)
install(FILES ${PLUMRAE_STAGE_DIR}/game/data DESTINATION ${PLUMRAE_GAME_DIR} COMPONENT game)
# The prefix is known only when installing: cpack and `cmake --install
# --prefix` choose it then. Every link lies one level below the prefix, so the
# same relative target serves games/ and bin/.
foreach(program ${PLUMRAE_PROGRAMS})
  file(CREATE_LINK ../${PLUMRAE_GAME_DIR}/${program} ${PLUMRAE_STAGE_DIR}/commands/${program} SYMBOLIC)
  install(CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(plumrae_command_dir games)
    else()
      set(plumrae_command_dir bin)
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${plumrae_command_dir}\" TYPE FILE
      FILES ${PLUMRAE_STAGE_DIR}/commands/${program})" COMPONENT ${${program}_COMPONENT})
endforeach()

# --- documents: gzip -9n, as Debian ships them, with no name or time inside ---
find_program(GZIP gzip)
if(NOT GZIP)
  message(FATAL_ERROR "gzip is needed to compress the manual pages and the changelog")
endif()
configure_file(${PLUMRAE_PACKAGING_DIR}/changelog.in ${PLUMRAE_STAGE_DIR}/changelog @ONLY)
set(PLUMRAE_COMPRESSED "")
# source                                           compressed copy
foreach(pair
    "${PLUMRAE_STAGE_DIR}/changelog|changelog.gz"
    "${PLUMRAE_PACKAGING_DIR}/plumrae.6|plumrae.6.gz"
    "${PLUMRAE_PACKAGING_DIR}/plumrae-check-poems.6|plumrae-check-poems.6.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  add_custom_command(OUTPUT ${PLUMRAE_STAGE_DIR}/${compressed}
    COMMAND sh -c "\"${GZIP}\" -9n -c \"$1\" >\"$2\"" sh ${source} ${PLUMRAE_STAGE_DIR}/${compressed}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND PLUMRAE_COMPRESSED ${PLUMRAE_STAGE_DIR}/${compressed})
endforeach()
add_custom_target(plumrae_documents ALL DEPENDS ${PLUMRAE_COMPRESSED})

# Each package carries its own copyright file and changelog.
install(FILES ${PLUMRAE_STAGE_DIR}/changelog.gz ${PLUMRAE_PACKAGING_DIR}/copyright
  DESTINATION ${PLUMRAE_DOC_DIR} COMPONENT game)
install(FILES ${PLUMRAE_STAGE_DIR}/changelog.gz ${PLUMRAE_PACKAGING_DIR}/copyright
  DESTINATION ${PLUMRAE_DATA_DOC_DIR} COMPONENT data)
install(FILES ${PLUMRAE_STAGE_DIR}/plumrae.6.gz DESTINATION share/man/man6 COMPONENT game)
if(TARGET plumrae-check-poems)
  install(FILES ${PLUMRAE_STAGE_DIR}/changelog.gz ${PLUMRAE_PACKAGING_DIR}/copyright
    DESTINATION ${PLUMRAE_CHECKER_DOC_DIR} COMPONENT checker)
  install(FILES ${PLUMRAE_STAGE_DIR}/plumrae-check-poems.6.gz DESTINATION share/man/man6
    COMPONENT checker)
endif()

# --- desktop integration ------------------------------------------------------
set(PLUMRAE_METAINFO_LINKS "")
if(PLUMRAE_HOMEPAGE)
  string(APPEND PLUMRAE_METAINFO_LINKS "  <url type=\"homepage\">${PLUMRAE_HOMEPAGE}</url>\n")
endif()
if(PLUMRAE_SCREENSHOT_URL)
  string(APPEND PLUMRAE_METAINFO_LINKS "  <screenshots>
    <screenshot type=\"default\">
      <caption>A board with word tiles waiting to be collected</caption>
      <image type=\"source\">${PLUMRAE_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>\n")
endif()
configure_file(${PLUMRAE_PACKAGING_DIR}/${PLUMRAE_APP_ID}.metainfo.xml.in
  ${PLUMRAE_STAGE_DIR}/${PLUMRAE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PLUMRAE_PACKAGING_DIR}/plumrae.desktop DESTINATION share/applications
  COMPONENT game)
install(FILES ${PLUMRAE_STAGE_DIR}/${PLUMRAE_APP_ID}.metainfo.xml DESTINATION share/metainfo
  COMPONENT game)

# The icons are drawn from the game's art by a separate step. Install the sizes
# that exist; the glob is checked again at each build, so icons that arrive
# later are picked up without a fresh configure.
file(GLOB PLUMRAE_ICONS CONFIGURE_DEPENDS ${PLUMRAE_PACKAGING_DIR}/icons/hicolor/*/apps/plumrae.png)
foreach(icon ${PLUMRAE_ICONS})
  file(RELATIVE_PATH icon_path ${PLUMRAE_PACKAGING_DIR}/icons ${icon})
  get_filename_component(icon_dir ${icon_path} DIRECTORY)
  install(FILES ${icon} DESTINATION share/icons/${icon_dir} COMPONENT game)
endforeach()

# lintian's overrides for what the game's own design makes it report.
install(FILES ${PLUMRAE_PACKAGING_DIR}/plumrae-data.lintian-overrides
  DESTINATION share/lintian/overrides RENAME plumrae-data COMPONENT data)

# --- the Debian packages: `cmake --build <build dir> --target package`, or
# cpack in the build directory ---------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plumrae)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Plumrae developers")
set(CPACK_PACKAGE_CONTACT "${PLUMRAE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PLUMRAE_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install then sees the prefix /usr itself, with the staging root as
# DESTDIR, and so puts the commands in games/.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data)
if(TARGET plumrae-check-poems)
  list(APPEND CPACK_COMPONENTS_ALL checker)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLUMRAE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# package   name                 architecture  depends on                   recommends
# game      plumrae              the build's   its libraries, plumrae-data  nothing
# data      plumrae-data         all           nothing                      nothing
# checker   plumrae-check-poems  the build's   its libraries, plumrae       MeCab, IPAdic, the
#                                                                           CMU dictionary
set(CPACK_DEBIAN_GAME_PACKAGE_NAME plumrae)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME plumrae-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_CHECKER_PACKAGE_NAME plumrae-check-poems)
# dpkg-shlibdeps reads the libraries the programs link and adds them to Depends.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CHECKER_PACKAGE_SHLIBDEPS ON)
# The native dialog add-on is opened at run time, for an error box, so
# dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "plumrae-data (= ${PROJECT_VERSION}), liballegro-dialog5.2")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "plumrae-check-poems")
# The checker reads the game's font and sprite sheet through the game's data
# link, so it comes with the game. MeCab is opened at run time and the
# dictionaries read as files, where Debian installs them; the checker counts
# what it can without them and says what it could not.
set(CPACK_DEBIAN_CHECKER_PACKAGE_DEPENDS "plumrae (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_CHECKER_PACKAGE_RECOMMENDS "libmecab2, mecab-ipadic-utf8, pocketsphinx-en-us")

set(PLUMRAE_ABOUT
  "Plumrae is a small single-player game about haiku. The words of a few
poems lie scattered over a board of square cells; click where to go and a
little character walks there, picking up every word tile it stops on. When
the last word of a poem is found, the whole poem is revealed. Each new board
holds one poem more.")
# The first line of each is the synopsis.
set(CPACK_DEBIAN_GAME_DESCRIPTION
  "walk a small board and gather the scattered words of haiku
${PLUMRAE_ABOUT}
.
The poems come from a plain UTF-8 text file, four lines to a poem. A player
plays poems of their own by putting such a file in ~/.local/share/plumrae;
the installed collection stays as it is.")
set(CPACK_DEBIAN_DATA_DESCRIPTION
  "data for the haiku game Plumrae
${PLUMRAE_ABOUT}
.
This package holds the game's poems, sprite sheet and font.")
set(CPACK_DEBIAN_CHECKER_DESCRIPTION
  "check a poem collection for the haiku game Plumrae
${PLUMRAE_ABOUT}
.
This package holds plumrae-check-poems, which reads a collection of one's
own as the game reads it, reports what the game would mend, drop or refuse
and every character its font lacks, counts each verse against the haiku's
5-7-5 (morae in Japanese with MeCab, syllables in English with the CMU
Pronouncing Dictionary), and draws every poem's screen as the game shows it.")

include(CPack)
