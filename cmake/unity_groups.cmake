# Unity batches that keep files with clashing file-local names apart.
#
# Files keep their helpers at namespace scope in an unnamed namespace
# (`Json j(const char *)`, `constexpr qint64 kNow`, `struct Case`), and many
# files use the same names: two of them in one batch would not compile. Each
# file's names are read from its lines that start in column 0 (the style puts
# everything in an unnamed namespace there), and a file joins the first batch
# of its area that has room and none of its names. An area is the file's
# folder cut to three levels (src/ui/billentry, tests/core/bean), so a file
# added or removed moves files between batches of its own area only and the
# compiler cache keeps every other batch. A file-scope `using namespace`
# changes name lookup in the files after it and a `#define` their text, so
# such a file is compiled on its own, as is a file carrying a `// no-unity`
# line (with its reason) or named in DOVANE_UNITY_SKIP (paths relative to the
# source dir). A file compiled alone costs about four times its share of a
# batch, mostly in the headers every file reads.
#
# In a batch every file is an included one, and GCC then warns
# (-Wsubobject-linkage) about classes with a member or base of a file-local
# type; the warning is turned off (cmake/toolchain.cmake), as it only means
# something for real headers.

# Names a file defines at file scope, as ";a;b;" in <out>.
function(_dovane_file_scope_names file out alone)
  file(STRINGS "${file}" lines REGEX "^[A-Za-z_#/]")
  set(names ";")
  set(single FALSE)
  foreach(line IN LISTS lines)
    set(name "")
    if(line MATCHES "^// no-unity" OR line MATCHES "^using namespace " OR line MATCHES "^#[ \t]*define")
      set(single TRUE)
    elseif(line MATCHES "^(#|//|namespace|template|extern|return|public|private|protected)")
    elseif(line MATCHES "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_SUITE|INSTANTIATE_TEST_SUITE_P|Q_DECLARE_METATYPE)[ \t]*\\(")
    elseif(line MATCHES "^using[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*=")
      set(name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(struct|class|union|enum class|enum struct|enum)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^;{]*({|$)")
      set(name "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^(struct|class|union|enum)[ \t]")
      # a forward declaration
    elseif(line MATCHES "^[A-Z_][A-Z0-9_]*[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
      # A macro that defines something (MATCHER_P(name, ...)): its first argument.
      set(name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[^(=]*[ \t*&]([A-Za-z_][A-Za-z0-9_]*)[ \t]*(\\[[A-Za-z0-9_ ]*\\])?[ \t]*(=|{)")
      set(name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[^(=]*[ \t*&]([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
      set(name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[^(=]*[ \t*&]([A-Za-z_][A-Za-z0-9_]*)[ \t]*;")
      set(name "${CMAKE_MATCH_1}")
    endif()
    if(name AND NOT names MATCHES ";${name};")
      string(APPEND names "${name};")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
  set(${alone} ${single} PARENT_SCOPE)
endfunction()

# dovane_unity_groups(<target> <batch size>)
function(dovane_unity_groups target batch)
  if(batch LESS_EQUAL 1)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(groups_used "")
  foreach(src IN LISTS sources)
    if(NOT EXISTS "${src}")
      continue() # generated at build time: compiled on its own
    endif()
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
    _dovane_file_scope_names("${src}" names alone)
    if(alone)
      continue()
    endif()
    # A listed file keeps its seat in the batch it would join, so leaving a
    # file out does not move every file after it into another batch.
    set(seat_only FALSE)
    if(rel IN_LIST DOVANE_UNITY_SKIP)
      set(seat_only TRUE)
    endif()
    string(REGEX REPLACE "^;|;$" "" own "${names}")
    string(REGEX MATCH "^[^/]+(/[^/]+)?(/[^/]+)?" area "${rel}")
    get_filename_component(dir "${rel}" DIRECTORY)
    string(LENGTH "${dir}" dir_length)
    string(LENGTH "${area}" area_length)
    if(dir_length LESS area_length)
      set(area "${dir}")
    endif()
    string(MAKE_C_IDENTIFIER "${area}" area)
    if(NOT DEFINED _groups_${area})
      set(_groups_${area} 0)
    endif()
    set(groups ${_groups_${area}})
    set(chosen "")
    set(g 0)
    while(g LESS groups AND NOT chosen)
      math(EXPR g "${g} + 1")
      if(_count_${area}_${g} GREATER_EQUAL batch)
        continue()
      endif()
      set(clash FALSE)
      foreach(n IN LISTS own)
        if(_names_${area}_${g} MATCHES ";${n};")
          set(clash TRUE)
          break()
        endif()
      endforeach()
      if(NOT clash)
        set(chosen ${g})
      endif()
    endwhile()
    if(NOT chosen)
      math(EXPR chosen "${groups} + 1")
      set(_groups_${area} ${chosen})
      set(_count_${area}_${chosen} 0)
      set(_names_${area}_${chosen} ";")
    endif()
    math(EXPR _count_${area}_${chosen} "${_count_${area}_${chosen}} + 1")
    string(APPEND _names_${area}_${chosen} "${own};")
    if(seat_only)
      continue()
    endif()
    set(group "${area}_${chosen}")
    if(NOT DEFINED _members_${group})
      list(APPEND groups_used ${group})
    endif()
    list(APPEND _members_${group} "${src}")
  endforeach()

  # The batch files include their members by a path relative to the batch,
  # not CMake's absolute one, so a worktree or a fresh clone at another path
  # reads the same batch text and hits the compiler cache.
  set(unity_dir "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}")
  file(MAKE_DIRECTORY "${unity_dir}")
  file(RELATIVE_PATH up "${unity_dir}" "${CMAKE_SOURCE_DIR}")
  string(REGEX REPLACE "/$" "" up "${up}")
  foreach(group IN LISTS groups_used)
    list(LENGTH _members_${group} size)
    if(size LESS 2)
      continue()
    endif()
    set(content "/* one unity batch, generated by cmake/unity_groups.cmake */\n")
    foreach(src IN LISTS _members_${group})
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
      string(APPEND content "#include \"${up}/${rel}\"\n")
    endforeach()
    set(batch_file "${unity_dir}/${group}.cpp")
    file(WRITE "${batch_file}.new" "${content}")
    file(COPY_FILE "${batch_file}.new" "${batch_file}" ONLY_IF_DIFFERENT)
    file(REMOVE "${batch_file}.new")
    target_sources(${target} PRIVATE "${batch_file}")
    set_source_files_properties(${_members_${group}} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
endfunction()
