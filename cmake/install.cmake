# `cmake --install` and the Debian package: the usual desktop program's layout
# below the prefix. An executable in <prefix>/bin beside <prefix>/share/<name>
# knows itself installed and keeps the user's files in the user's own places.
include(GNUInstallDirs)

set(AFLOG_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

install(TARGETS AFDataLogger RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/AFHelp.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/Text)
install(FILES ${AFLOG_DESKTOP_DIR}/${AFLOG_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${AFLOG_DESKTOP_DIR}/${AFLOG_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/${AFLOG_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${AFLOG_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${AFLOG_DESKTOP_DIR}/afdatalogger-data.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${AFLOG_APP_ID}.xml)
foreach(size 16 24 32 48 64 128 256)
  install(FILES resources/icons/${size}x${size}/AFDataLogger.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${AFLOG_APP_ID}.png)
endforeach()
install(FILES resources/icons/AFDataLogger.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${AFLOG_APP_ID}.svg)

# cpack -G DEB (scripts/package.sh): the runtime dependencies are read from the
# libraries the executable links, so the package asks for exactly the Qt it was built with.
set(CPACK_PACKAGE_NAME afdatalogger)
set(CPACK_PACKAGE_VENDOR "Quenmorr Inc.")
set(CPACK_PACKAGE_CONTACT "Quenmorr Inc. <support@quenmorr.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Air/fuel ratio logger for engine tuning")
set(CPACK_PACKAGE_DESCRIPTION
    "Records the air/fuel ratio that a wideband A/F logger sends over a serial port and shows
every reading live on a dial gauge, a strip chart and a list. Recordings are saved,
reopened, reviewed, exported and printed.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quenmorr.example/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop's menu, icon and file-type caches are refreshed by dpkg's own
# triggers for these folders; the package needs no maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The build keeps its debug information; the installed program does without.
set(CPACK_STRIP_FILES ON)
include(CPack)
