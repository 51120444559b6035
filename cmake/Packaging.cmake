# Desktop integration and the Debian package.
#
# CPack's DEB generator packs what `install()` puts under /usr, straight from the build tree that
# `make test` has built: the package costs no second build, and dpkg-shlibdeps computes the
# dependencies from the binaries. Qt's plugins (database drivers, the X11 platform) come from
# Debian's own Qt packages through the dependencies below, never copied from the build machine.
# Manual pages are written in scdoc (packaging/man/*.scd) and the hicolor icons are drawn from one
# SVG with rsvg-convert; without those tools the build goes on without pages or PNG icons.

set(SMS_PACKAGE_MAINTAINER "Morvica SMS developers <packaging@morvica.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(SMS_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(SMS_PACKAGING_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)
set(SMS_APP_ID org.morvica.sms)
file(MAKE_DIRECTORY ${SMS_PACKAGING_BUILD_DIR}/man ${SMS_PACKAGING_BUILD_DIR}/icons)

find_program(SMS_SCDOC scdoc)
find_program(SMS_RSVG_CONVERT rsvg-convert)
find_program(SMS_GZIP gzip REQUIRED)

# Manual pages, section 1, compressed as Debian wants them.
set(SMS_MAN_PAGES
    morvica-sms morvica-headless morvica-queue morvica-send morvica-pdu morvica-migrate modemsim morvica-jet4dump
    morvica-token)
set(man_outputs)
if(SMS_SCDOC)
  foreach(page ${SMS_MAN_PAGES})
    set(source ${SMS_PACKAGING_DIR}/man/${page}.1.scd)
    set(output ${SMS_PACKAGING_BUILD_DIR}/man/${page}.1.gz)
    add_custom_command(
      OUTPUT ${output}
      COMMAND sh -c "\"$0\" < \"$1\" | \"$2\" -9n > \"$3\"" ${SMS_SCDOC} ${source} ${SMS_GZIP} ${output}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND man_outputs ${output})
  endforeach()
  install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found: no manual pages (run tools/install-deps.sh)")
endif()

# Icons in the hicolor theme: the SVG itself and PNGs in the usual sizes.
set(icon_svg ${SMS_PACKAGING_DIR}/icons/morvica-sms.svg)
set(icon_outputs)
if(SMS_RSVG_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256)
    set(output ${SMS_PACKAGING_BUILD_DIR}/icons/${size}/morvica-sms.png)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SMS_PACKAGING_BUILD_DIR}/icons/${size}
      COMMAND ${SMS_RSVG_CONVERT} -w ${size} -h ${size} ${icon_svg} -o ${output}
      DEPENDS ${icon_svg}
      VERBATIM)
    list(APPEND icon_outputs ${output})
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found: only the scalable icon is installed (run tools/install-deps.sh)")
endif()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The package's changelog, dated and versioned here so that it never disagrees with project().
configure_file(${SMS_PACKAGING_DIR}/debian/changelog.in ${SMS_PACKAGING_BUILD_DIR}/changelog @ONLY)
set(changelog_gz ${SMS_PACKAGING_BUILD_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND sh -c "\"$0\" -9n < \"$1\" > \"$2\"" ${SMS_GZIP} ${SMS_PACKAGING_BUILD_DIR}/changelog ${changelog_gz}
  DEPENDS ${SMS_PACKAGING_BUILD_DIR}/changelog
  VERBATIM)
add_custom_target(packaging_files ALL DEPENDS ${man_outputs} ${icon_outputs} ${changelog_gz})

configure_file(${SMS_PACKAGING_DIR}/${SMS_APP_ID}.metainfo.xml ${SMS_PACKAGING_BUILD_DIR}/${SMS_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${SMS_PACKAGING_DIR}/${SMS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SMS_PACKAGING_BUILD_DIR}/${SMS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SMS_PACKAGING_DIR}/systemd/morvica-headless.service DESTINATION lib/systemd/system)
install(FILES ${SMS_PACKAGING_DIR}/systemd/user/morvica-headless.service DESTINATION lib/systemd/user)
install(FILES ${SMS_PACKAGING_DIR}/debian/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvica-sms)
set(CPACK_PACKAGE_VENDOR "Morvica")
set(CPACK_PACKAGE_CONTACT "${SMS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulk SMS sending through GSM and CDMA modems")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SMS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The database drivers and the X11 platform are plugins, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
# The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the long description below it.
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program for businesses that send text messages in bulk through
any number of GSM/CDMA phones and modems on serial ports, with an address
book, a scheduler and memos. Its user interface is in Simplified Chinese.
.
The package also holds the sending engine without windows as a systemd
service (morvica-headless, disabled until enabled), the command-line tools
morvica-queue, morvica-send, morvica-pdu, morvica-migrate and morvica-token, and the modem
simulator modemsim.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${SMS_PACKAGING_DIR}/debian/postinst ${SMS_PACKAGING_DIR}/debian/prerm ${SMS_PACKAGING_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The administrator's checks of the package (tools/package-check.sh). It installs into this system,
# so it runs only as root on Debian and is skipped (77) elsewhere.
add_test(NAME package_check COMMAND bash ${CMAKE_SOURCE_DIR}/tools/package-check.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_check PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 1200)
