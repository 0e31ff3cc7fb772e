# Installation and the Debian package.
#
# The game finds its assets only in "data" beside its own executable (resolved
# from the real path of the running binary), so the executable and its data
# stay together in lib/plumrae and bin/ holds a relative symbolic link to it.
# A relative link keeps the tree relocatable: the same layout works under any
# --prefix, in a DESTDIR staging root and in the package.

set(PLUMRAE_GAME_DIR lib/plumrae)
set(PLUMRAE_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(PLUMRAE_APP_ID io.github.plumrae.Plumrae)

# Installed trees and the package must not depend on the installer's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS plumrae RUNTIME DESTINATION ${PLUMRAE_GAME_DIR})

# Everything in data/ ships, whatever lands there later (licence notices too);
# the directory is read when installing, not when configuring.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/data/ DESTINATION ${PLUMRAE_GAME_DIR}/data)

# install(FILES) copies a symbolic link as a link, so the link is made once in
# the build tree and installed like any other file.
set(PLUMRAE_LAUNCHER ${CMAKE_CURRENT_BINARY_DIR}/install/plumrae)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/install)
file(CREATE_LINK ../${PLUMRAE_GAME_DIR}/plumrae ${PLUMRAE_LAUNCHER} SYMBOLIC)
install(FILES ${PLUMRAE_LAUNCHER} DESTINATION bin)

install(FILES ${PLUMRAE_PACKAGING_DIR}/plumrae.desktop DESTINATION share/applications)
install(FILES ${PLUMRAE_PACKAGING_DIR}/${PLUMRAE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PLUMRAE_PACKAGING_DIR}/plumrae.6 DESTINATION share/man/man6)
install(FILES ${PLUMRAE_PACKAGING_DIR}/copyright DESTINATION share/doc/plumrae)

# The icons are drawn from the game's art by a separate step. Install the sizes
# that exist; the glob is checked again at each build, so icons that arrive
# later are picked up without a fresh configure.
file(GLOB PLUMRAE_ICONS CONFIGURE_DEPENDS ${PLUMRAE_PACKAGING_DIR}/icons/hicolor/*/apps/plumrae.png)
foreach(icon ${PLUMRAE_ICONS})
  file(RELATIVE_PATH icon_path ${PLUMRAE_PACKAGING_DIR}/icons ${icon})
  get_filename_component(icon_dir ${icon_path} DIRECTORY)
  install(FILES ${icon} DESTINATION share/icons/${icon_dir})
endforeach()

# The Debian package: `cmake --build <build dir> --target package`, or cpack in
# the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plumrae)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Plumrae developers")
set(CPACK_PACKAGE_CONTACT "The Plumrae developers <plumrae@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "walk a small board and gather the scattered words of haiku")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/plumrae/plumrae")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Plumrae developers <plumrae@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps reads the libraries the executable links and writes Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The native dialog add-on is opened at run time, for an error box, so
# dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "liballegro-dialog5.2")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Plumrae is a small single-player game about haiku. The words of a few
poems lie scattered over a board of square cells; click where to go and a
little character walks there, picking up every word tile it stops on. When
the last word of a poem is found, the whole poem is revealed. Each new board
holds one poem more.
.
The poems come from a plain UTF-8 text file beside the game, four lines to a
poem, so adding your own is easy.")

include(CPack)
