# The Debian packages, made by CPack's DEB generator from the install rules (scripts/package):
# quorvel (the program, its archive, desktop entry, icons, metainfo) and quorvel-dataserver
# (the server and its systemd user units). dpkg-shlibdeps finds the libraries' packages; the
# rest of what each package needs at run time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "The Quorvel developers <developers@quorvel.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quorvel.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${QUORVEL_PACKAGES})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quorvel)
# The layouts name the Chinese font; Qt finds the X display through its platform plugins; the
# program opens libcurl by its soname when it first fetches (dpkg-shlibdeps cannot see that), and
# sets options that came with libcurl 7.85.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "fonts-wqy-microhei, qt6-qpa-plugins, libcurl4 (>= 7.85.0)")
# The program's default data server is the local one; Qt's own dialogs speak the user's
# language with Qt's translations; in a Wayland session Qt's Wayland plugin makes the program a
# native client (without it, it runs through Xwayland).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "quorvel-dataserver, qt6-translations-l10n, qt6-wayland")
string(CONCAT CPACK_COMPONENT_PROGRAM_DESCRIPTION
    "trend chart and predictions for the 6+1 number lottery\n"
    "Quorvel fetches the latest draws of the 6+1 number lottery from its data\n"
    "server and shows a trend chart of the 60 newest draws, the latest draws\n"
    "with a countdown to the next draw and the prize pool, and the history of\n"
    "the user's predictions with their hits. On request it trains a small\n"
    "neural network on the recent draws and adds five predictions.")

set(CPACK_DEBIAN_DATASERVER_PACKAGE_NAME quorvel-dataserver)
string(CONCAT CPACK_COMPONENT_DATASERVER_DESCRIPTION
    "data server of the Quorvel lottery program\n"
    "A small HTTP server over SQLite that serves the draw feed to the Quorvel\n"
    "program, stores its uploaded predictions and serves a local order\n"
    "confirmation page. It comes with systemd user units that start it on\n"
    "demand on 127.0.0.1:8614.")

include(CPack)
