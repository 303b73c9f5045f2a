# Install rules and the Debian package. Every destination is relative to the prefix, so
# `cmake --install build --prefix P` and DESTDIR are honoured; the package installs under /usr.
# Build the package with scripts/package.sh (CPack's DEB generator).
include(GNUInstallDirs)

set(VELORAN_APP_ID "org.veloran.desktop")  # the application identifier of core/src/host/app_config.hpp
set(VELORAN_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")

install(TARGETS veloran veloran-cmd RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Modules loaded by the application at run time (the web process's extension for fast sample
# reads among them) go in lib/veloran under the prefix, the same path on every architecture:
#   install(TARGETS <module> LIBRARY DESTINATION "${VELORAN_MODULE_DIR}")
set(VELORAN_MODULE_DIR "lib/veloran")
# The web process loads every module of its extensions folder, so this one has a folder of its
# own; the executable looks for it there (and beside itself in a build tree).
install(TARGETS veloran-web-extension LIBRARY DESTINATION "${VELORAN_MODULE_DIR}/web-extensions")

install(FILES "${VELORAN_PACKAGING_DIR}/${VELORAN_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${VELORAN_PACKAGING_DIR}/${VELORAN_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# One drawing (packaging/draw_icon.py) at the theme's usual sizes; 128 is the embedded icon.
install(FILES "${VELORAN_ICON_PNG}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps"
        RENAME "${VELORAN_APP_ID}.png")
foreach(size 16 24 32 48 64 256 512)
  install(FILES "${VELORAN_PACKAGING_DIR}/icons/${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${VELORAN_APP_ID}.png")
endforeach()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "veloran")
set(CPACK_PACKAGE_VENDOR "Kestrane")
set(CPACK_PACKAGE_CONTACT "Kestrane <support@veloran.example.org>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bioacoustic analysis of bat echolocation recordings")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "bioacoustic analysis of bat echolocation recordings
 Veloran opens uncompressed WAV recordings and shows them as a spectrogram, an
 oscillogram and a power spectrum. It measures times and frequencies, plays the
 sound slowed down or through a simulated heterodyne detector, edits and saves
 it, exports figures, walks through folders file by file and reviews CSV tables
 of pre-classified recordings.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://veloran.example.org/")
# The shared libraries (GTK, WebKitGTK, libsoup, Brotli) come from dpkg-shlibdeps; what is only
# loaded at run time is named here: GStreamer's plugins play the sound, xdg-open shows web links,
# and the desktop portal answers the file dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, xdg-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-pulseaudio | gstreamer1.0-pipewire, xdg-desktop-portal-gtk | xdg-desktop-portal")
include(CPack)
