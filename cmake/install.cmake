# `cmake --install` and the Debian package: the usual desktop program's layout
# below the prefix. An executable in <prefix>/bin beside <prefix>/share/<name>
# knows itself installed and keeps the user's files in the user's own places.
include(GNUInstallDirs)

set(AFLOG_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

# The date this version was released: the AppStream release and the changelog
# entry carry it, and the manual page's date is taken from it, so a rebuild
# makes the same files.
set(AFLOG_RELEASE_DATE 2026-12-13)
execute_process(COMMAND date -u -R -d ${AFLOG_RELEASE_DATE}
                OUTPUT_VARIABLE AFLOG_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u +%s -d ${AFLOG_RELEASE_DATE}
                OUTPUT_VARIABLE AFLOG_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
# The package's name and its Debian revision (a packaged program's changelog is
# changelog.Debian, beside the program's own version).
set(AFLOG_DEB_NAME afdatalogger)
set(AFLOG_DEB_RELEASE 1)
set(AFLOG_DEB_VERSION ${PROJECT_VERSION}-${AFLOG_DEB_RELEASE})
set(AFLOG_DEB_CONTACT "Quenmorr Inc. <support@quenmorr.example>")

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

# What Debian asks of every package besides the program: the copyright notice,
# the changelog and a manual page. The manual page is the program's own --help,
# so it cannot fall behind the options; the program answers --help and
# --version without a display. The sanitizer build's program runs here too:
# Qt's caches that live until exit are no leaks.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(NOT HELP2MAN OR NOT GZIP)
  message(FATAL_ERROR "help2man and gzip make the manual page: scripts/setup.sh installs them")
endif()
set(AFLOG_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(AFLOG_MAN_PAGE ${CMAKE_BINARY_DIR}/AFDataLogger.1)
add_custom_command(OUTPUT ${AFLOG_MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=${AFLOG_RELEASE_EPOCH}
          ASAN_OPTIONS=detect_leaks=0
          ${HELP2MAN} --no-info --section=1
          "--name=record and review the air/fuel ratio of an engine"
          --include=${AFLOG_PACKAGING_DIR}/AFDataLogger.h2m --output=${AFLOG_MAN_PAGE}
          $<TARGET_FILE:AFDataLogger>
  COMMAND ${GZIP} -9nf ${AFLOG_MAN_PAGE}
  DEPENDS AFDataLogger ${AFLOG_PACKAGING_DIR}/AFDataLogger.h2m
  COMMENT "Writing the manual page from AFDataLogger --help"
  VERBATIM)
set(AFLOG_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
configure_file(${AFLOG_PACKAGING_DIR}/changelog.Debian.in ${AFLOG_CHANGELOG} @ONLY)
add_custom_command(OUTPUT ${AFLOG_CHANGELOG}.gz
  COMMAND ${GZIP} -9nkf ${AFLOG_CHANGELOG}
  DEPENDS ${AFLOG_CHANGELOG}
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${AFLOG_MAN_PAGE}.gz ${AFLOG_CHANGELOG}.gz)

install(FILES ${AFLOG_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${AFLOG_PACKAGING_DIR}/copyright ${AFLOG_CHANGELOG}.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${AFLOG_DEB_NAME})
install(FILES ${AFLOG_PACKAGING_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${AFLOG_DEB_NAME})

# cpack -G DEB (scripts/package.sh): the runtime dependencies are read from the
# libraries the executable links, so the package asks for exactly the Qt it was built with.
set(CPACK_PACKAGE_NAME ${AFLOG_DEB_NAME})
set(CPACK_PACKAGE_VENDOR "Quenmorr Inc.")
set(CPACK_PACKAGE_CONTACT ${AFLOG_DEB_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Air/fuel ratio logger for engine tuning")
# Debian shows the description as it stands, so its lines are kept below 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Records the air/fuel ratio that a wideband A/F logger sends over a serial
port and shows every reading live on a dial gauge, a strip chart and a list.
Recordings are saved, reopened, reviewed, exported and printed.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quenmorr.example/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${AFLOG_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop's menu, icon and file-type caches are refreshed by dpkg's own
# triggers for these folders; the package needs no maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The build keeps its debug information; the installed program does without.
set(CPACK_STRIP_FILES ON)
include(CPack)
