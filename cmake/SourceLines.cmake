# The lines of the program's sources that the source checks read
# (CheckLayering.cmake, CheckWriters.cmake, CheckModal.cmake), as items "file|line".

# qlx_source_lines(<out> DIRS <folder>... PATTERN <regex> [SKIP <regex>]
#                  [RECURSE]): the lines matching PATTERN of the .h and .cpp
# files in each folder of SOURCE_DIR (with RECURSE, also in the folders
# below it), leaving out the files whose path matches SKIP.
function(qlx_source_lines out)
    cmake_parse_arguments(arg "RECURSE" "PATTERN;SKIP" "DIRS" ${ARGN})
    set(items)
    foreach(dir IN LISTS arg_DIRS)
        if(arg_RECURSE)
            file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
        else()
            file(GLOB files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
        endif()
        foreach(f IN LISTS files)
            if(arg_SKIP AND f MATCHES "${arg_SKIP}")
                continue()
            endif()
            file(STRINGS ${f} lines REGEX "${arg_PATTERN}")
            foreach(line IN LISTS lines)
                list(APPEND items "${f}|${line}")
            endforeach()
        endforeach()
    endforeach()
    set(${out} "${items}" PARENT_SCOPE)
endfunction()

# qlx_source_line_parts(<item> <file-var> <line-var>): the two parts of an
# item of qlx_source_lines.
macro(qlx_source_line_parts item file_var line_var)
    string(FIND "${item}" "|" _qlx_bar)
    string(SUBSTRING "${item}" 0 ${_qlx_bar} ${file_var})
    math(EXPR _qlx_from "${_qlx_bar} + 1")
    string(SUBSTRING "${item}" ${_qlx_from} -1 ${line_var})
endmacro()

# qlx_source_check_end(<name> <title> <finding>...): ends a source check:
# fails listing the findings under title, or says that check name is ok.
function(qlx_source_check_end name title)
    if(ARGN)
        list(JOIN ARGN "\n" text)
        message(FATAL_ERROR "${title}:\n${text}")
    endif()
    message(STATUS "${name} ok")
endfunction()
