# Every file the program replaces goes through the checked writer
# (base/CheckedFile.h), which renames its temporary file over the target only
# once every byte is on disk. This fails when program code writes a target
# another way that loses the old file on a full disk: a QSaveFile of its own
# (its commit renames even after a failed last write) or a zip archive opened
# for writing over its target (libzip truncates or replaces it in place; an
# archive is built in memory, or in a private temporary folder as a new file,
# and then written through the checked writer), or a copy or rename of Qt's
# that replaces a file (QFile::copy and QFile::rename refuse an existing
# target, so code that uses them deletes the target first and loses it when
# the copy fails: files are copied with CopyFileChecked and moved over
# another with MoveFileOver). The system's own renames, copies and links
# (rename, std::filesystem::rename/copy, link) are left to those helpers
# too: a rename that replaces a file belongs after a checked write, and a
# second name of a file is made by AddSecondName. Run by CTest as "writers";
# with -DPLANT=1 it checks a planted direct writer too, with -DPLANT=2 a
# planted copy over a deleted target, with -DPLANT=3 a planted rename of the
# system, and must fail.
set(program_dirs base platform richtext grid gridio wordlists fill clues newpuzzle settings print formats export shell
    install app)
include(${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake)
set(bad)
qlx_source_lines(checked DIRS ${program_dirs} PATTERN "QSaveFile|ZIP_TRUNCATE|zip_open\\(|QFile::copy\\(|QFile::rename\\(|[.](copy|rename)\\([A-Za-z]|(^|[^A-Za-z0-9_.>])(rename|renameat2?|copy_file_range|sendfile)\\(|::(link|linkat)\\(|filesystem::(rename|copy|copy_file|create_hard_link)\\(" RECURSE
                 SKIP "/base/CheckedFile\\.(h|cpp)$")
if(PLANT EQUAL 1)
    list(APPEND checked "${SOURCE_DIR}/export/Planted.cpp|    zip_t* z = zip_open(name, ZIP_CREATE | ZIP_TRUNCATE, &e);")
elseif(PLANT EQUAL 2)
    list(APPEND checked "${SOURCE_DIR}/install/Planted.cpp|    QFile::remove(target); QFile::copy(source, target);")
elseif(PLANT EQUAL 3)
    list(APPEND checked "${SOURCE_DIR}/wordlists/Planted.cpp|    if (std::rename(tmp.constData(), target.constData()) != 0)")
endif()
foreach(item IN LISTS checked)
    qlx_source_line_parts("${item}" f line)
    if(line MATCHES "^[ \t]*//")
        continue()
    endif()
    # The in-memory archive may truncate its own buffer.
    if(f MATCHES "/platform/ZipBytes\\.cpp$" AND line MATCHES "zip_open_from_source")
        continue()
    endif()
    if(line MATCHES "QSaveFile" AND NOT line MATCHES "TCheckedSaveFile")
        list(APPEND bad "${f}: ${line}")
    elseif(line MATCHES "QFile::copy\\(|QFile::rename\\(|[.](copy|rename)\\([A-Za-z]")
        list(APPEND bad "${f}: ${line}")
    elseif(line MATCHES "(^|[^A-Za-z0-9_.>])(rename|renameat2?|copy_file_range|sendfile)\\(|::(link|linkat)\\(|filesystem::(rename|copy|copy_file|create_hard_link)\\(")
        list(APPEND bad "${f}: ${line}")
    elseif(line MATCHES "ZIP_TRUNCATE")
        list(APPEND bad "${f}: ${line}")
    elseif(line MATCHES "zip_open\\(" AND NOT line MATCHES "ZIP_RDONLY|ZIP_EXCL")
        list(APPEND bad "${f}: ${line}")
    endif()
endforeach()
qlx_source_check_end(writers "Files written past the checked writer" ${bad})
