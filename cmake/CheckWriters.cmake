# Every file the program replaces goes through the checked writer
# (base/CheckedFile.h), which renames its temporary file over the target only
# once every byte is on disk. This fails when program code writes a target
# another way that loses the old file on a full disk: a QSaveFile of its own
# (its commit renames even after a failed last write) or a zip archive opened
# for writing over its target (libzip truncates or replaces it in place; an
# archive is built in memory, or in a private temporary folder as a new file,
# and then written through the checked writer). Run by CTest as "writers";
# with -DPLANT=1 it checks a planted direct writer too and must fail.
set(program_dirs base platform richtext grid gridio wordlists fill clues newpuzzle settings print formats export shell
    install app)
set(bad)
set(checked)
foreach(dir IN LISTS program_dirs)
    file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
    foreach(f IN LISTS files)
        if(f MATCHES "/base/CheckedFile\\.(h|cpp)$")
            continue()
        endif()
        file(STRINGS ${f} lines REGEX "QSaveFile|ZIP_TRUNCATE|zip_open\\(")
        foreach(line IN LISTS lines)
            list(APPEND checked "${f}|${line}")
        endforeach()
    endforeach()
endforeach()
if(PLANT)
    list(APPEND checked "${SOURCE_DIR}/export/Planted.cpp|    zip_t* z = zip_open(name, ZIP_CREATE | ZIP_TRUNCATE, &e);")
endif()
foreach(item IN LISTS checked)
    string(FIND "${item}" "|" bar)
    string(SUBSTRING "${item}" 0 ${bar} f)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${item}" ${from} -1 line)
    if(line MATCHES "^[ \t]*//")
        continue()
    endif()
    # The in-memory archive may truncate its own buffer.
    if(f MATCHES "/platform/ZipBytes\\.cpp$" AND line MATCHES "zip_open_from_source")
        continue()
    endif()
    if(line MATCHES "QSaveFile" AND NOT line MATCHES "TCheckedSaveFile")
        list(APPEND bad "${f}: ${line}")
    elseif(line MATCHES "ZIP_TRUNCATE")
        list(APPEND bad "${f}: ${line}")
    elseif(line MATCHES "zip_open\\(" AND NOT line MATCHES "ZIP_RDONLY|ZIP_EXCL")
        list(APPEND bad "${f}: ${line}")
    endif()
endforeach()
if(bad)
    list(JOIN bad "\n" text)
    message(FATAL_ERROR "Files written past the checked writer:\n${text}")
endif()
message(STATUS "writers ok")
