# Lays out a working installation in the build folder for scripts/run, until
# the setup program writes one: a data folder with the shipped templates and
# lists, a puzzle folder, and a machine hive with the product key that a
# user's first start copies. Run with -DSOURCE_DIR=... -DRUNTIME_DIR=...
# Files a user made there (puzzles, the user hive) are left alone.

set(data "${RUNTIME_DIR}/data")
file(MAKE_DIRECTORY "${data}/Templates" "${data}/Word Lists/Themes" "${data}/Clue Databases"
    "${RUNTIME_DIR}/Rompecabezas/Web" "${RUNTIME_DIR}/home/config" "${RUNTIME_DIR}/home/data"
    "${RUNTIME_DIR}/home/Documents")

file(GLOB templates "${SOURCE_DIR}/data/Templates/*.ctm")
foreach(t IN LISTS templates)
    file(COPY "${t}" DESTINATION "${data}/Templates")
endforeach()
# The grid-pattern libraries of the new-puzzle wizard; a library the user
# changed in the run (a pattern added or deleted) after the shipped one was
# last made is kept, an older copy is replaced by the shipped one.
file(MAKE_DIRECTORY "${data}/Templates/Grids")
file(GLOB libraries "${SOURCE_DIR}/data/Templates/Grids/*.glb")
foreach(g IN LISTS libraries)
    get_filename_component(name "${g}" NAME)
    if("${g}" IS_NEWER_THAN "${data}/Templates/Grids/${name}")
        file(COPY "${g}" DESTINATION "${data}/Templates/Grids")
    endif()
endforeach()
# The web-page templates; a template the user changed in the run is kept.
foreach(sub HTML Java)
    file(MAKE_DIRECTORY "${data}/Templates/${sub}")
    file(GLOB pages "${SOURCE_DIR}/data/Templates/${sub}/*")
    foreach(p IN LISTS pages)
        get_filename_component(name "${p}" NAME)
        if(NOT EXISTS "${data}/Templates/${sub}/${name}")
            file(COPY "${p}" DESTINATION "${data}/Templates/${sub}")
        endif()
    endforeach()
endforeach()
file(GLOB lists "${SOURCE_DIR}/data/Word Lists/*.lst" "${LIST_DIR}/*.lst")
foreach(l IN LISTS lists)
    # A list the user changed in the run after the shipped one was last made
    # is kept; an older copy is replaced.
    get_filename_component(name "${l}" NAME)
    if("${l}" IS_NEWER_THAN "${data}/Word Lists/${name}")
        file(COPY "${l}" DESTINATION "${data}/Word Lists")
    endif()
endforeach()
# The black list of accidental words (empty as shipped); the user's is kept.
if(NOT EXISTS "${data}/Word Lists/Themes/blacklist.txt")
    file(COPY "${SOURCE_DIR}/data/Word Lists/Themes/blacklist.txt" DESTINATION "${data}/Word Lists/Themes")
endif()
# The settings file with the default page headers; one the user saved
# headers into is kept, an empty one (from before headers were shipped) is
# replaced.
set(settings_size 0)
if(EXISTS "${data}/settings.bin")
    file(SIZE "${data}/settings.bin" settings_size)
endif()
if(settings_size EQUAL 0)
    file(COPY_FILE "${SOURCE_DIR}/data/settings.bin" "${data}/settings.bin")
endif()

# The user's folders of a run: documents inside the runtime folder, so that
# a first start never touches the real home folder.
file(WRITE "${RUNTIME_DIR}/home/config/user-dirs.dirs"
    "XDG_DOCUMENTS_DIR=\"${RUNTIME_DIR}/home/Documents\"\n")

set(reg "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Quorlex\\11]\n")
foreach(pair
        "List Dir=${data}/Word Lists"
        "Template Dir=${data}/Templates"
        "Settings File=${data}/settings.bin"
        "No Clue text=Ninguna pista"
        "Def Template=Default"
        "Puzzle Dir=${RUNTIME_DIR}/Rompecabezas"
        "Web Folder=${RUNTIME_DIR}/Rompecabezas/Web/"
        "Java Folder=${RUNTIME_DIR}/Rompecabezas/Web/"
        "Database Dir=${data}/Clue Databases/"
        "InstallRoot=${RUNTIME_DIR}/")
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} name)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${pair}" ${start} -1 value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND reg "\"${name}\"=\"${value}\"\n")
endforeach()
string(APPEND reg "\"IsUpgrade\"=\"0\"\n")
file(WRITE "${RUNTIME_DIR}/machine.reg.new" "${reg}")
file(COPY_FILE "${RUNTIME_DIR}/machine.reg.new" "${RUNTIME_DIR}/machine.reg" ONLY_IF_DIFFERENT)
file(REMOVE "${RUNTIME_DIR}/machine.reg.new")

# The language file beside the program: the edition's language, which also
# picks the translations of the toolkit's own dialogs and buttons.
file(COPY_FILE "${SOURCE_DIR}/data/config.ini" "${RUNTIME_DIR}/../config.ini" ONLY_IF_DIFFERENT)
# The pictures config.ini names, beside the program as well.
file(GLOB icons "${SOURCE_DIR}/data/icons/*.svg")
foreach(f IN LISTS icons)
    get_filename_component(name "${f}" NAME)
    file(COPY_FILE "${f}" "${RUNTIME_DIR}/../${name}" ONLY_IF_DIFFERENT)
endforeach()
