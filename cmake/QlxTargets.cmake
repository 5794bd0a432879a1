# Helpers that turn the folder layout into targets. Sources are collected per
# folder (not recursively: each */ui folder belongs to a widget library).

function(qlx_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    if(QLX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(qlx_collect out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${dir}/*.cpp
            ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# qlx_library(name DIRS d... LIBS l... PCH header)
function(qlx_library name)
    cmake_parse_arguments(A "" "PCH" "DIRS;LIBS" ${ARGN})
    qlx_collect(files ${A_DIRS})
    set(has_cpp FALSE)
    foreach(f IN LISTS files)
        if(f MATCHES "\\.cpp$")
            set(has_cpp TRUE)
        endif()
    endforeach()
    if(NOT has_cpp)
        # An empty folder still yields a linkable target.
        set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp)
        file(WRITE ${stub} "namespace { [[maybe_unused]] int ${name}_empty; }\n")
        list(APPEND files ${stub})
    endif()
    add_library(${name} STATIC ${files})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    if(A_PCH)
        # Named through the include path rather than by absolute path, so the
        # generated header is the same in every checkout and ccache can share
        # the precompiled header and every object built on it.
        target_precompile_headers(${name} PRIVATE <${A_PCH}>)
    endif()
    qlx_warnings(${name})
endfunction()
