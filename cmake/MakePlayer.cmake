# Lays out the web puzzle player beside the program: our own player script
# and the two libraries it draws with, taken from the system's packages
# (libjs-jquery, libjs-raphael) with their copyright files. Every export of
# an interactive page copies this folder. Run with -DSOURCE_DIR=... -DDEST=...
set(dest "${DEST}/QuorlexApp")
file(MAKE_DIRECTORY "${dest}")
file(COPY_FILE "${SOURCE_DIR}/data/QuorlexApp/Quorlex.js" "${dest}/Quorlex.js" ONLY_IF_DIFFERENT)
set(pieces
    "/usr/share/javascript/jquery/jquery.min.js|jquery.js"
    "/usr/share/javascript/raphael/raphael.min.js|raphael.js"
    "/usr/share/doc/libjs-jquery/copyright|jquery.copyright"
    "/usr/share/doc/libjs-raphael/copyright|raphael.copyright")
foreach(piece IN LISTS pieces)
    string(REPLACE "|" ";" pair "${piece}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(NOT EXISTS "${from}")
        message(FATAL_ERROR "${from} is missing: scripts/setup installs libjs-jquery and libjs-raphael")
    endif()
    file(COPY_FILE "${from}" "${dest}/${to}" ONLY_IF_DIFFERENT)
endforeach()
