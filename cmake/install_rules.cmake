# What `cmake --install` puts where: the program in bin, our shared libraries
# in lib, the platform libraries in a folder of their own below lib (the
# program looks there when they are not beside it, as in the build), the
# menu entry, the program's icon at the sizes that the image generator
# draws, and the user guide in the documentation folder, where Help finds it.

# The program finds its installed files relative to its own folder, so the
# installed tree works under any prefix.
set(TALLOWMERE_PLATFORMLIB_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tallowmere)
file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH bin_to_platformlibs ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/tallowmere)
file(RELATIVE_PATH bin_to_doc ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DOCDIR})
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/model/install_layout.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/src APPEND PROPERTY COMPILE_DEFINITIONS
  "TALLOWMERE_INSTALLED_LIBRARY_FOLDER=\"${bin_to_platformlibs}\""
  "TALLOWMERE_INSTALLED_DOC_FOLDER=\"${bin_to_doc}\"")

set_target_properties(tallowmere PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
install(TARGETS tallowmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Static builds (benchmarks, fuzzing) have the libraries inside the program.
if(TALLOWMERE_LIBRARY_TYPE STREQUAL "SHARED")
  set(shared_libs tallowmere_core tallowmere_ui_logic tallowmere_ui)
  set_target_properties(${shared_libs} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${shared_libs} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(TARGETS TeskPlatformMgr PlatformSync
        LIBRARY DESTINATION ${TALLOWMERE_PLATFORMLIB_INSTALL_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/res/tallowmere.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The generator draws the program's icon (image 128) at 48, 32 and 16 pixels.
foreach(icon "128:48" "128-32:32" "128-16:16")
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 image)
  list(GET icon 1 size)
  install(FILES ${PROJECT_BINARY_DIR}/src/ui/bitmaps/${image}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tallowmere.png)
endforeach()
install(FILES "$<TARGET_FILE_DIR:tallowmere>/Tallowmere User Guide.pdf"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
