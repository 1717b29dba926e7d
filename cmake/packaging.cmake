# The installed product: the Debian packages corvane and corvane-devserver and
# a .tar.gz of each, made by cpack (./scripts/package does it all).
#
# Layout (the package root is /):
#   /opt/corvane/bin/               CorvaneClient, CorvaneVersionUpdater, corvane
#   /opt/corvane/documents/templates/
#   /usr/bin/corvane, /usr/bin/corvane-client    links into /opt/corvane/bin
#   /usr/share/applications, icons/hicolor, metainfo, man/man1, polkit-1/actions
# /opt/corvane is the programs' "[root]": their folder without the trailing bin.
#
# Every rule here belongs to a component and stays out of a plain
# "cmake --install" (EXCLUDE_FROM_ALL), which keeps its DIR/bin layout.
# The files generated for the packages (manual pages, PNG icons, changelog)
# are built by the target corvane_pacchetto, not by a plain build: it needs
# help2man and rsvg-convert ("./scripts/deps --package").

set(CORVANE_ROOT /opt/corvane)
set(CORVANE_APP_ID it.corvane.client)
set(CORVANE_MAINTAINER "Corvane <info@corvane.it>")
set(CORVANE_HOMEPAGE "https://corvane.it")

set(_radice opt/corvane)
set(_pkg ${CMAKE_BINARY_DIR}/packaging)
set(_sorgenti ${PROJECT_SOURCE_DIR}/packaging)
file(MAKE_DIRECTORY ${_pkg})

# Directories the packages create get the usual 0755, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- Files made at configure time -------------------------------------------
configure_file(${_sorgenti}/it.corvane.client.metainfo.xml ${_pkg}/${CORVANE_APP_ID}.metainfo.xml @ONLY)
configure_file(${_sorgenti}/it.corvane.client.policy.in ${_pkg}/it.corvane.client.policy @ONLY)
configure_file(${_sorgenti}/changelog.in ${_pkg}/changelog @ONLY)
foreach(_programma corvane corvane-client corvane-devserver)
  set(_destinazione ${_programma})
  if(_programma STREQUAL corvane-client)
    set(_destinazione CorvaneClient)
  endif()
  file(CREATE_LINK ${CORVANE_ROOT}/bin/${_destinazione} ${_pkg}/${_programma} SYMBOLIC)
endforeach()

# --- Files made by the build (target corvane_pacchetto) ----------------------
find_program(CORVANE_HELP2MAN help2man)
find_program(CORVANE_RSVG_CONVERT rsvg-convert)
find_program(CORVANE_GZIP gzip REQUIRED)
set(_generati)
if(CORVANE_HELP2MAN)
  foreach(_voce "corvane|corvane|le operazioni del client Corvane dalla riga di comando"
                "corvane-devserver|corvane-devserver|il server di sviluppo di Corvane")
    string(REPLACE "|" ";" _voce "${_voce}")
    list(GET _voce 0 _nome)
    list(GET _voce 1 _target)
    list(GET _voce 2 _descrizione)
    add_custom_command(
      OUTPUT ${_pkg}/${_nome}.1.gz
      COMMAND ${CORVANE_HELP2MAN} --no-info --section=1 --name=${_descrizione} "--source=Corvane ${PROJECT_VERSION}"
              --output=${_pkg}/${_nome}.1 $<TARGET_FILE:${_target}>
      COMMAND ${CORVANE_GZIP} -9nf ${_pkg}/${_nome}.1
      DEPENDS ${_target}
      COMMENT "Pagina di manuale di ${_nome}"
      VERBATIM)
    list(APPEND _generati ${_pkg}/${_nome}.1.gz)
  endforeach()
endif()
add_custom_command(
  OUTPUT ${_pkg}/corvane-client.1.gz
  COMMAND ${CORVANE_GZIP} -9nc ${_sorgenti}/corvane-client.1 > ${_pkg}/corvane-client.1.gz
  DEPENDS ${_sorgenti}/corvane-client.1
  VERBATIM)
add_custom_command(
  OUTPUT ${_pkg}/changelog.gz
  COMMAND ${CORVANE_GZIP} -9nc ${_pkg}/changelog > ${_pkg}/changelog.gz
  DEPENDS ${_pkg}/changelog
  VERBATIM)
list(APPEND _generati ${_pkg}/corvane-client.1.gz ${_pkg}/changelog.gz)
set(CORVANE_ICONE_PX 48 64 128 256)
if(CORVANE_RSVG_CONVERT)
  foreach(_px IN LISTS CORVANE_ICONE_PX)
    add_custom_command(
      OUTPUT ${_pkg}/icone/${_px}/${CORVANE_APP_ID}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg}/icone/${_px}
      COMMAND ${CORVANE_RSVG_CONVERT} --width=${_px} --height=${_px} --output=${_pkg}/icone/${_px}/${CORVANE_APP_ID}.png
              ${_sorgenti}/icons/${CORVANE_APP_ID}.svg
      DEPENDS ${_sorgenti}/icons/${CORVANE_APP_ID}.svg
      VERBATIM)
    list(APPEND _generati ${_pkg}/icone/${_px}/${CORVANE_APP_ID}.png)
  endforeach()
endif()
add_custom_target(corvane_pacchetto DEPENDS ${_generati} CorvaneClient CorvaneVersionUpdater corvane corvane-devserver)
if(NOT CORVANE_HELP2MAN OR NOT CORVANE_RSVG_CONVERT)
  add_custom_command(TARGET corvane_pacchetto POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E echo "Per i pacchetti servono help2man e rsvg-convert: ./scripts/deps --package, poi di nuovo cmake"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

# --- Installation: the shop package (component client) ----------------------
set(_opzioni COMPONENT client EXCLUDE_FROM_ALL)
install(TARGETS CorvaneClient CorvaneVersionUpdater corvane RUNTIME DESTINATION ${_radice}/bin ${_opzioni})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/templates/ DESTINATION ${_radice}/documents/templates ${_opzioni})
install(FILES ${_pkg}/corvane ${_pkg}/corvane-client DESTINATION usr/bin ${_opzioni})
install(FILES ${_sorgenti}/${CORVANE_APP_ID}.desktop DESTINATION usr/share/applications ${_opzioni})
install(FILES ${_pkg}/${CORVANE_APP_ID}.metainfo.xml DESTINATION usr/share/metainfo ${_opzioni})
install(FILES ${_pkg}/it.corvane.client.policy DESTINATION usr/share/polkit-1/actions ${_opzioni})
install(FILES ${_sorgenti}/icons/${CORVANE_APP_ID}.svg DESTINATION usr/share/icons/hicolor/scalable/apps ${_opzioni})
foreach(_px IN LISTS CORVANE_ICONE_PX)
  install(FILES ${_pkg}/icone/${_px}/${CORVANE_APP_ID}.png DESTINATION usr/share/icons/hicolor/${_px}x${_px}/apps ${_opzioni})
endforeach()
install(FILES ${_pkg}/corvane.1.gz ${_pkg}/corvane-client.1.gz DESTINATION usr/share/man/man1 ${_opzioni})
install(FILES ${_sorgenti}/copyright ${_pkg}/changelog.gz DESTINATION usr/share/doc/corvane ${_opzioni})
install(FILES ${_sorgenti}/lintian/corvane DESTINATION usr/share/lintian/overrides ${_opzioni})

# --- The development server (component devserver) ---------------------------
set(_opzioni COMPONENT devserver EXCLUDE_FROM_ALL)
install(TARGETS corvane-devserver RUNTIME DESTINATION ${_radice}/bin ${_opzioni})
install(FILES ${_pkg}/corvane-devserver DESTINATION usr/bin ${_opzioni})
install(FILES ${_pkg}/corvane-devserver.1.gz DESTINATION usr/share/man/man1 ${_opzioni})
install(FILES ${_sorgenti}/copyright ${_pkg}/changelog.gz DESTINATION usr/share/doc/corvane-devserver ${_opzioni})
install(FILES ${_sorgenti}/lintian/corvane-devserver DESTINATION usr/share/lintian/overrides ${_opzioni})

# --- cpack --------------------------------------------------------------------
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "${CORVANE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL client devserver)
set(CPACK_COMPONENT_CLIENT_DISPLAY_NAME "Corvane")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
    "spedizioni con il corriere SDA per i negozi
Corvane trasforma gli ordini di un negozio in spedizioni con il corriere
SDA: raccoglie gli ordini (dal negozio PrestaShop, da file, dall'FTP del
cliente o inseriti a mano), li controlla, stampa le etichette in PDF o in
ZPL, affida i colli al corriere con il manifest di ritiro e ne segue il
tracking.
.
Il pacchetto contiene il client CorvaneClient, il programma di
aggiornamento CorvaneVersionUpdater, lo strumento a riga di comando
corvane e i modelli delle etichette, in /opt/corvane.")
set(CPACK_COMPONENT_DEVSERVER_DISPLAY_NAME "Corvane, server di sviluppo")
set(CPACK_COMPONENT_DEVSERVER_DESCRIPTION
    "server di sviluppo di Corvane
Il server di sviluppo risponde alle azioni remote del client Corvane con
i dati di un database SQLite locale, offre il servizio di aggiornamento e
carica dati dimostrativi. Serve a sviluppatori e a chi prova il client,
non ai negozi.")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME corvane)
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_NAME corvane-devserver)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What no linked library tells: the display plugins Qt loads at run time
# (the client opens no window without them); pkexec for updates into the
# root-owned folder, the Italian texts of Qt's own dialogs.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "pkexec, qt6-translations-l10n")

# The archives are named as the packages: name_version_architecture.
find_program(CORVANE_DPKG dpkg)
set(_architettura amd64)
if(CORVANE_DPKG)
  execute_process(COMMAND ${CORVANE_DPKG} --print-architecture OUTPUT_VARIABLE _architettura
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_CLIENT_FILE_NAME corvane_${PROJECT_VERSION}_${_architettura})
set(CPACK_ARCHIVE_DEVSERVER_FILE_NAME corvane-devserver_${PROJECT_VERSION}_${_architettura})
# The archive holds the same tree as the package: unpacked in /, it installs.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

include(CPack)
