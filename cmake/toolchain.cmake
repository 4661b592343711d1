# Compiler, linker and cache settings shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers only hit the cache with this sloppiness.
  set(_ccache_env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                  CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
                  # Worktrees and fresh clones share cache entries.
                  CCACHE_NOHASHDIR=1)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${CMAKE_SOURCE_DIR}/cmake/ccache_launch.sh ${CCACHE_PROGRAM})
endif()

find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

# No debug info by default: even line tables cost about a tenth of the
# compile time, and the tests report failures by file and line themselves.
option(DOVANE_DEBUG_INFO "Compile with debug info (for a debugger)" OFF)
if(DOVANE_DEBUG_INFO)
  set(CMAKE_CXX_FLAGS_DEBUG "-g")
else()
  set(CMAKE_CXX_FLAGS_DEBUG "-g0")
endif()

# Money arithmetic must give the same doubles on every build.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC collects its heap many times while instantiating the JSON and
  # coroutine templates; letting it grow to a gigabyte first saves about a
  # tenth of the compile time for ~10 % more memory.
  add_compile_options(--param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
endif()
if(CCACHE_PROGRAM)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang writes the headers' times into a precompiled header and refuses
    # it when they differ: a header from the cache would never be used.
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  else()
    add_compile_options(-fpch-preprocess)
  endif()
endif()

option(DOVANE_ASAN "Build with AddressSanitizer and UBSan" OFF)
if(DOVANE_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# CI (./dev test under .ci/run) turns warnings into errors so none comes back;
# a local build only prints them.
option(DOVANE_WERROR "Treat compiler warnings as errors" OFF)

function(dovane_warnings target)
  # In a unity batch each file is an included one, and GCC then takes a
  # coroutine frame or fixture holding a file-local type for a header class
  # with internal linkage: true of headers, never of these files.
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(DOVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The dynamic linker looks every symbol of every library up through the
# program's libraries in the order the program names them, and Debian's
# libraries bind all of theirs at load. Most of them are Qt Core's, the C++
# library's and libc's, which the link otherwise names last: naming them
# first cuts the loader's work before main by about an eighth (instructions
# of a `--help` run, 38.2 M to 33.3 M). Only the order changes: none of these
# defines a symbol another one of the program's libraries does.
function(dovane_symbol_lookup_order target)
  if(NOT (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"))
    return()
  endif()
  set(_first $<TARGET_FILE:Qt6::Core>)
  foreach(_lib libstdc++.so.6 libc.so.6)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_lib} OUTPUT_VARIABLE _path
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${_path}" AND EXISTS "${_path}")
      list(APPEND _first ${_path})
    endif()
  endforeach()
  list(APPEND _first $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
  # Link options come before the objects and libraries on the link line.
  target_link_options(${target} PRIVATE ${_first})
endfunction()
