# What an installation holds and where, and the .deb made of the same rules.
# Paths are relative to the prefix, so an installed tree can be moved whole:
# the editor finds its data in ../share/vornel beside itself.

set(VORNEL_RELEASE_RFC2822 "Fri, 18 Dec 2026 12:00:00 +0000")
set(VORNEL_MAINTAINER "The vornel developers <vornel@example.org>")
set(VORNEL_METAINFO_ID org.vornel.vornel)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Manual pages and the changelog, compressed without a time stamp as Debian
# wants them; the changelog gets the version filled in, the pages carry it.
set(doc_dir ${CMAKE_BINARY_DIR}/doc)
set(doc_outs)
function(vornel_gzip src out)
  add_custom_command(OUTPUT ${out}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${src} ${out}
    DEPENDS ${src} VERBATIM)
  set(doc_outs ${doc_outs} ${out} PARENT_SCOPE)
endfunction()
file(GLOB man_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
foreach(src ${man_srcs})
  get_filename_component(page ${src} NAME)
  configure_file(${src} ${doc_dir}/man/${page} @ONLY)
  vornel_gzip(${doc_dir}/man/${page} ${doc_dir}/man/${page}.gz)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${doc_dir}/changelog @ONLY)
vornel_gzip(${doc_dir}/changelog ${doc_dir}/changelog.gz)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vornel.metainfo.xml.in
  ${doc_dir}/${VORNEL_METAINFO_ID}.metainfo.xml @ONLY)
add_custom_target(vornel_docs ALL DEPENDS ${doc_outs})

# Everything below is installed; `make install` and `make package` build
# this first, and the install step itself builds nothing (not the tests and
# benches that "all" holds).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
add_custom_target(vornel_installables)
add_dependencies(vornel_installables vornel_data vornel_docs)
set(programs vornel vornel-replay)
if(TARGET vornel-crp)
  list(APPEND programs vornel-crp)
endif()
add_dependencies(vornel_installables ${programs})
# `cmake --install` builds nothing: say what to run instead of failing on
# the first file that is not there.
set(built_files)
foreach(p ${programs})
  list(APPEND built_files $<TARGET_FILE:${p}>)
endforeach()
install(CODE "foreach(f ${built_files} ${data_outs} ${icon_outs} ${doc_outs})
  if(NOT EXISTS \${f})
    message(FATAL_ERROR \"\${f} has not been built: run make install (it builds first), or make build-installables\")
  endif()
endforeach()")
install(TARGETS ${programs})

set(data_dest ${CMAKE_INSTALL_DATADIR}/vornel)
install(FILES ${data_outs} DESTINATION ${data_dest})
install(DIRECTORY ${VORNEL_BUILD_DATA_DIR}/samples/ DESTINATION ${data_dest}/samples
  FILES_MATCHING PATTERN "*.crp")
foreach(src ${man_srcs})
  get_filename_component(page ${src} NAME)
  install(FILES ${doc_dir}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vornel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vornel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME vornel.xml)
install(FILES ${VORNEL_BUILD_DATA_DIR}/icon/vornel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VORNEL_BUILD_DATA_DIR}/icon/vornel.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${doc_dir}/${VORNEL_METAINFO_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${doc_dir}/changelog.gz
  ${CMAKE_SOURCE_DIR}/docs/behaviour.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# make package: a .deb for /usr, its library dependencies found by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORNEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the crop files of a DOS-era farming game")
set(CPACK_PACKAGE_DESCRIPTION "vornel is a full-screen, mouse-driven editor for the crop definition
files (.CRP) of a DOS-era farming simulation game: bar graphs and toggles
for a crop's figures, its name and texts, and fifteen small pictures painted
by hand or taken from a PCX image. It behaves as the old DOS editor did.
.
The package also holds vornel-crp, for crop files on the command line,
vornel-replay, which drives the editor from a script, and sample crops.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# Tests of the installation itself. They install from this build tree, so a
# sanitizer or fuzzing build (whose programs need its runtime) does not run
# them. They share the build tree's install and package steps, one at a time.
if(NOT VORNEL_SANITIZE AND NOT VORNEL_FUZZ)
  set(install_tests ${CMAKE_SOURCE_DIR}/tests/install)
  add_test(NAME install.Validators COMMAND bash ${install_tests}/validate.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  add_test(NAME install.InstalledMovedAndUninstalled
    COMMAND bash ${install_tests}/installed.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  add_test(NAME install.PackageUnpackedAndRun
    COMMAND bash ${install_tests}/package.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(install.InstalledMovedAndUninstalled install.PackageUnpackedAndRun PROPERTIES
    RESOURCE_LOCK vornel_install_steps TIMEOUT 300)
  set_tests_properties(install.Validators PROPERTIES TIMEOUT 120)
endif()
