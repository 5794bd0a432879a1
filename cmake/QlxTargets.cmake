# Helpers that turn the folder layout into targets. Each library builds the
# sources of its own folders (not recursively: each */ui folder belongs to a
# widget library) and sees only the headers of its own folders and of the
# libraries it links. The headers of a folder are published as links in
# <build>/include/<folder>/<folder path>/, so that "grid/Grid.h" resolves
# for grid and every layer above it and for nothing below: an include that
# climbs a layer does not compile.

# Sources compiled in batches: a batch parses the shared headers and
# instantiates the toolkit's templates once for all its sources, which is
# most of what a source costs to compile. On by default; a developer who
# edits one file may turn it off for shorter rebuilds.
option(QLX_BATCHES "Compile sources in batches" ON)
set(QLX_BATCH_SIZE 8 CACHE STRING "Sources per batch")

# qlx_batched_sources(<target> <source>...): adds the sources to the target,
# the .cpp files in batches of QLX_BATCH_SIZE when QLX_BATCHES is on. A batch
# names its sources by their path in the tree through links of its own, so
# batch files are the same in every checkout and the compiler cache serves
# them all.
function(qlx_batched_sources target)
    set(cpps ${ARGN})
    list(FILTER cpps INCLUDE REGEX "\\.cpp$")
    set(others ${ARGN})
    list(FILTER others EXCLUDE REGEX "\\.cpp$")
    target_sources(${target} PRIVATE ${others})
    if(NOT QLX_BATCHES)
        target_sources(${target} PRIVATE ${cpps})
        return()
    endif()
    list(SORT cpps)
    set(root ${CMAKE_BINARY_DIR}/batches/${target})
    set(text "")
    set(count 0)
    set(index 0)
    foreach(src IN LISTS cpps)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
        get_filename_component(linkdir ${root}/src/${rel} DIRECTORY)
        file(MAKE_DIRECTORY ${linkdir})
        file(CREATE_LINK ${src} ${root}/src/${rel} SYMBOLIC)
        string(APPEND text "#include \"${rel}\"\n")
        math(EXPR count "${count} + 1")
        list(LENGTH cpps total)
        math(EXPR done "${index} * ${QLX_BATCH_SIZE} + ${count}")
        if(count EQUAL QLX_BATCH_SIZE OR done EQUAL total)
            set(batch ${root}/${target}_${index}.cpp)
            # Written only when changed, so a new configure rebuilds nothing.
            file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
            target_sources(${target} PRIVATE ${batch})
            set(text "")
            set(count 0)
            math(EXPR index "${index} + 1")
        endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${root}/src)
    # A helper in an unnamed namespace is local to its batch as it was to its
    # file; GCC cannot tell an included source from a header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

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
    add_library(${name} STATIC)
    qlx_batched_sources(${name} ${files})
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
