# Unity batches that keep files with clashing file-local names apart.
#
# Files keep their helpers at namespace scope in an unnamed namespace
# (`Json j(const char *)`, `constexpr qint64 kNow`, `struct Case`), and many
# files use the same names: two of them in one batch would not compile. Each
# file's names are read from its lines that start in column 0 (the style puts
# everything in an unnamed namespace there), and a file joins the first batch
# that has room and none of its names. A file-scope `using namespace` changes
# name lookup in the files after it and a `#define` their text, so such a file
# is compiled on its own, as is a file carrying a `// no-unity` line or named
# in DOVANE_UNITY_SKIP (paths relative to the source dir).
#
# In a batch every file is an included one, and GCC then warns
# (-Wsubobject-linkage) about classes with a member or base of a file-local
# type: a test fixture in an unnamed namespace, or a coroutine frame holding
# a file-local type.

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
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(groups 0)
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
    set(chosen "")
    set(g 0)
    while(g LESS groups AND NOT chosen)
      math(EXPR g "${g} + 1")
      if(_count_${g} GREATER_EQUAL batch)
        continue()
      endif()
      set(clash FALSE)
      foreach(n IN LISTS own)
        if(_names_${g} MATCHES ";${n};")
          set(clash TRUE)
          break()
        endif()
      endforeach()
      if(NOT clash)
        set(chosen ${g})
      endif()
    endwhile()
    if(NOT chosen)
      math(EXPR groups "${groups} + 1")
      set(chosen ${groups})
      set(_count_${chosen} 0)
      set(_names_${chosen} ";")
    endif()
    math(EXPR _count_${chosen} "${_count_${chosen}} + 1")
    string(APPEND _names_${chosen} "${own};")
    if(seat_only)
      continue()
    endif()
    set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${target}_${chosen}")
  endforeach()
endfunction()
