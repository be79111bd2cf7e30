# Installing the two programs like desktop programs: executables, shared data, menu entries and
# icons in the standard places under the prefix. The programs find their data in
# <prefix>/share/taludes/data (see DirectorioDatos).
include(GNUInstallDirs)
install(TARGETS bishop janbu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/taludes/data)
foreach(prog bishop janbu)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${prog}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${prog}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()
