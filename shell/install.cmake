# cmake --install: every deliverable in one program directory <prefix>/lib/orvik, the help
# beside the program, a bin/orvik link and a desktop entry.
set(ORVIK_INSTALL_DIR lib/orvik)

install(TARGETS orvik RUNTIME DESTINATION ${ORVIK_INSTALL_DIR})
foreach(library kalmo platform platform_serial)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${ORVIK_INSTALL_DIR})
  endif()
endforeach()
foreach(module imgdecmp Nimbra Felmar Database Tavlo Dovra Quillan Stiva)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${ORVIK_INSTALL_DIR})
  endif()
endforeach()
foreach(file ${ORVIK_HELP_FILES})
  install(FILES ${PROJECT_SOURCE_DIR}/data/${file} DESTINATION ${ORVIK_INSTALL_DIR})
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/ DESTINATION ${ORVIK_INSTALL_DIR}/icons
  FILES_MATCHING PATTERN "*.png")

# Written at install time, so that a prefix given to cmake --install is the one named.
install(CODE [[
  set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  file(MAKE_DIRECTORY "${prefix}/bin" "${prefix}/share/applications")
  file(CREATE_LINK ../lib/orvik/orvik "${prefix}/bin/orvik" SYMBOLIC)
  file(WRITE "${prefix}/share/applications/orvik.desktop"
"[Desktop Entry]
Type=Application
Name=Orvik BE
GenericName=Moving map
Comment=Your raster maps with the position of a GPS receiver
Exec=${CMAKE_INSTALL_PREFIX}/bin/orvik
Icon=${CMAKE_INSTALL_PREFIX}/lib/orvik/icons/avatar-32.png
Terminal=false
Categories=Education;Geography;
")
  message(STATUS "Installing: ${prefix}/bin/orvik -> ../lib/orvik/orvik")
  message(STATUS "Installing: ${prefix}/share/applications/orvik.desktop")
]])
