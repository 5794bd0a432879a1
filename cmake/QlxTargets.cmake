# Helpers that turn the folder layout into targets. Each library builds the
# sources of its own folders (not recursively: each */ui folder belongs to a
# widget library) and sees only the headers of its own folders and of the
# libraries it links. The headers of a folder are published as links in
# <build>/include/<folder>/<folder path>/, so that "grid/Grid.h" resolves
# for grid and every layer above it and for nothing below: an include that
# climbs a layer does not compile.

function(qlx_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    if(QLX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# qlx_publish_headers(<out-var> <folder>): the include folder holding links to
# the folder's headers (made anew at every configure, so a removed header
# disappears).
function(qlx_publish_headers out dir)
    string(REPLACE "/" "_" slug ${dir})
    set(inc ${CMAKE_BINARY_DIR}/include/${slug})
    file(REMOVE_RECURSE ${inc})
    file(MAKE_DIRECTORY ${inc}/${dir})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(h IN LISTS headers)
        get_filename_component(n ${h} NAME)
        file(CREATE_LINK ${h} ${inc}/${dir}/${n} SYMBOLIC)
    endforeach()
    set(${out} ${inc} PARENT_SCOPE)
endfunction()

# qlx_library(name DIRS d... LIBS l... [PCH header | REUSE_PCH target])
function(qlx_library name)
    cmake_parse_arguments(A "" "PCH;REUSE_PCH" "DIRS;LIBS" ${ARGN})
    set(files)
    set(incs)
    foreach(dir IN LISTS A_DIRS)
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        qlx_publish_headers(inc ${dir})
        file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        list(APPEND files ${sources} ${headers})
        list(APPEND incs ${inc})
    endforeach()
    add_library(${name} STATIC ${files})
    target_include_directories(${name} PUBLIC ${incs})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    if(A_PCH)
        # Named through the include path rather than by absolute path, so the
        # generated header is the same in every checkout.
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
        target_precompile_headers(${name} PRIVATE <${A_PCH}>)
    elseif(A_REUSE_PCH)
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
        target_precompile_headers(${name} REUSE_FROM ${A_REUSE_PCH})
    endif()
    qlx_warnings(${name})
endfunction()
