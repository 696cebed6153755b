# The Debian package (`--target package`): the program, the stand-in, the desktop entry
# and the icons under /usr. Written into <build>/packages/virelant_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME virelant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Virelant")
set(CPACK_PACKAGE_CONTACT "Virelant desktop <desktop@virelant.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the Virelant data-analytics service")
set(CPACK_PACKAGE_DESCRIPTION
    "Uploads Excel workbooks and follows their ingestion, designs data schemas, answers chart requests in Spanish and builds dashboards. Includes virelant-devserver, a local stand-in for the service.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
# Debug builds carry hundreds of megabytes of symbols nobody installing wants.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://virelant.invalid")
# The libraries the binaries link, as dpkg-shlibdeps finds them (WebKitGTK 4.1, GTK 3,
# libcurl, spdlog, SQLite, libxlsxwriter...); the list below when it is not installed.
find_program(VIRELANT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VIRELANT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libwebkit2gtk-4.1-0, libjavascriptcoregtk-4.1-0, libsoup-3.0-0, libgtk-3-0, libgdk-pixbuf-2.0-0, libglib2.0-0, libcurl4, libspdlog1.10-fmt9, libfmt9, libssl3, libsqlite3-0, libxlsxwriter4, libminizip1, libpugixml1v5, libfreexl1, libcpp-httplib0.11, libstdc++6, libc6")
endif()
# The menus' cache of icons and entries is refreshed by the triggers of the packages
# that own them (hicolor-icon-theme, desktop-file-utils); nothing to run here.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")

include(CPack)
