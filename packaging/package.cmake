# What the Debian package holds and where (scripts/package builds it with CPack).

set(KOLVAN_APP_ID ru.kolvan.Kolvan)
# Installing (and so cpack) takes what is built and builds nothing else: scripts/package
# builds the program first, and the tests need not be built for the package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(pkg ${CMAKE_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS kolvan RUNTIME DESTINATION bin)
install(FILES ${pkg}/${KOLVAN_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${pkg}/${KOLVAN_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
configure_file(${pkg}/${KOLVAN_APP_ID}.metainfo.xml ${pkg_out}/${KOLVAN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${pkg_out}/${KOLVAN_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The settings file, every line commented: the administrator's to edit, kept on upgrades.
install(FILES ${pkg}/kolvan.ini DESTINATION /etc/xdg/kolvan
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The database scripts and migrations, and the administrator's command, which finds them
# from its own place (/usr/bin/../share/kolvan/db).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/db/ DESTINATION share/kolvan/db
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(EXISTS ${CMAKE_SOURCE_DIR}/scripts/kolvan-db)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/kolvan-db DESTINATION bin)
endif()

# Documentation the Debian policy asks for.
configure_file(${pkg}/changelog.in ${pkg_out}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${pkg_out}/changelog)
install(FILES ${pkg}/copyright ${pkg_out}/changelog.gz DESTINATION share/doc/kolvan
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kolvan_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kolvan developers <kolvan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "piece-work production journal of a factory department")
# The synopsis, then the long description (CPack indents its lines; an empty line parts
# the paragraphs).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop client of the plant's PostgreSQL database: foremen record each
shift's output per worker, accepting users freeze entries, a monthly hours
timesheet follows the entries, economists take period reports.

The package also holds the database scripts and migrations with the
administrator's command kolvan-db (create, upgrade, status).")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links, found by dpkg-shlibdeps, and what it loads at run time: the
# Qt SQL ODBC plugin, the driver manager and the PostgreSQL driver, Qt's window system
# plugins and Russian translations, the report fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-odbc, unixodbc, odbc-postgresql, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation, fonts-dejavu-core")
# kolvan-db runs psql; xdg-open opens the spreadsheets.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${pkg}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
