# Lays out the setup program's source folder in the build (build/setup):
# flat, as the setup installs it, with the programs, config.ini, the
# icons, the templates, the grid libraries, the web pages (those for the interactive
# puzzle prefixed "J"), the settings file, the built word lists and the web
# player's folder when there is one. Run with -DSOURCE_DIR=... -DSETUP_DIR=...
# -DLIST_DIR=... -DQLX=<qlx> -DINSTALLER=<install>.

file(MAKE_DIRECTORY "${SETUP_DIR}")

file(COPY_FILE "${INSTALLER}" "${SETUP_DIR}/install" ONLY_IF_DIFFERENT)
file(COPY_FILE "${INSTALLER}" "${SETUP_DIR}/uninstall" ONLY_IF_DIFFERENT)
file(COPY_FILE "${QLX}" "${SETUP_DIR}/qlx" ONLY_IF_DIFFERENT)
file(CHMOD "${SETUP_DIR}/install" "${SETUP_DIR}/uninstall" "${SETUP_DIR}/qlx"
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

file(COPY_FILE "${SOURCE_DIR}/data/config.ini" "${SETUP_DIR}/config.ini" ONLY_IF_DIFFERENT)
file(COPY_FILE "${SOURCE_DIR}/data/settings.bin" "${SETUP_DIR}/settings.bin" ONLY_IF_DIFFERENT)
# The pictures config.ini names (the wizard's style buttons) and the
# program icon, beside the program.
file(GLOB icons "${SOURCE_DIR}/data/icons/*.svg")
foreach(f IN LISTS icons)
    get_filename_component(name "${f}" NAME)
    file(COPY_FILE "${f}" "${SETUP_DIR}/${name}" ONLY_IF_DIFFERENT)
endforeach()

file(GLOB templates "${SOURCE_DIR}/data/Templates/*.ctm")
file(GLOB libraries "${SOURCE_DIR}/data/Templates/Grids/*.glb")
file(GLOB pages "${SOURCE_DIR}/data/Templates/HTML/*.html" "${SOURCE_DIR}/data/Templates/HTML/*.set")
# The black list of accidental words goes to the theme-list folder.
file(GLOB lists "${SOURCE_DIR}/data/Word Lists/*.lst" "${LIST_DIR}/*.lst"
    "${SOURCE_DIR}/data/Word Lists/Themes/blacklist.txt")
foreach(f IN LISTS templates libraries pages lists)
    get_filename_component(name "${f}" NAME)
    file(COPY_FILE "${f}" "${SETUP_DIR}/${name}" ONLY_IF_DIFFERENT)
endforeach()
file(GLOB java "${SOURCE_DIR}/data/Templates/Java/*.html" "${SOURCE_DIR}/data/Templates/Java/*.set")
foreach(f IN LISTS java)
    get_filename_component(name "${f}" NAME)
    file(COPY_FILE "${f}" "${SETUP_DIR}/J${name}" ONLY_IF_DIFFERENT)
endforeach()
if(IS_DIRECTORY "${PLAYER_DIR}")
    file(COPY "${PLAYER_DIR}" DESTINATION "${SETUP_DIR}")
endif()
