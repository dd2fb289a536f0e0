# `cpack -G DEB` in the build folder: a Debian package of the program, its menu
# entry, the MIME type of its catalogues and its icon. The libraries it needs
# are read from the program itself (dpkg-shlibdeps), so the package declares
# exactly what it links.
set(CPACK_PACKAGE_NAME "korvane")
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane maintainers <maintainers@korvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Catalogue of software licences")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps the licences of your software in one catalogue: codes, purchase details, "
    "attached licence files and installers, expiry dates.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvane.invalid/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins (that draw the windows) and its SVG plugin (that draws
# the icons) are loaded at run time, so no library dependency names them.
# libpq and libxlsxwriter are loaded when the first sync or workbook export
# needs them, so the library scan does not see them either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, libpq5, libxlsxwriter4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)
