# Unity batches that keep files with clashing file-local names apart.
#
# Files keep their helpers at namespace scope in an unnamed namespace
# (`Json bookRow(...)`, `constexpr qint64 kNow`, `struct Case`), and many
# files use the same names: two of them in one batch would not compile. Each
# file's names are read from its lines that start in column 0 (the style puts
# everything in an unnamed namespace there), and a file joins the first batch
# of its area that has room and none of its names. An area is the file's
# folder cut to three levels (src/ui/billentry, tests/core/bean), so a file
# added or removed moves files between batches of its own area only and the
# compiler cache keeps every other batch; an area with fewer files than one
# batch joins the area above it instead (partly filled batches of small
# folders were a third of all compiles, each reading the headers again). A
# using-declaration (`using Styles::kGap;`) and a namespace alias count as
# names of the file. A file-scope `using namespace` changes name lookup in
# the files around it and a `#define` their text, so such a file compiles on
# its own, as does a file carrying a `// no-unity` line (with its reason) or
# named in DOVANE_UNITY_SKIP (paths relative to the source dir): name the few
# names a file takes from a namespace instead. A file compiled alone costs
# about four times its share of a batch, mostly in the headers every file
# reads.
#
# In a batch every file is an included one, and GCC then warns
# (-Wsubobject-linkage) about classes with a member or base of a file-local
# type; the warning is turned off (cmake/toolchain.cmake), as it only means
# something for real headers.

# Names a file defines at file scope, as ";a;b;" in <out>.
# <kind> is "alone" for a file that must compile on its own, else empty.
function(_dovane_file_scope_names file out kind)
  file(STRINGS "${file}" lines REGEX "^[A-Za-z_#/]")
  set(names ";")
  set(what "")
  foreach(line IN LISTS lines)
    set(name "")
    if(line MATCHES "^// no-unity")
      set(what alone)
    elseif(line MATCHES "^using namespace " OR line MATCHES "^#[ \t]*define")
      # Last in a batch it would still see, through its using-directive,
      # the names its batch mates' headers brought in, and clash with them.
      set(what alone)
    elseif(line MATCHES "^namespace[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*=")
      # A namespace alias.
      set(name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^using[ \t]+(typename[ \t]+)?([A-Za-z_][A-Za-z0-9_:]*)::([A-Za-z_][A-Za-z0-9_]*)[ \t]*;")
      # A using-declaration, as "name@Scope": the same declaration may repeat
      # in a batch, any other use of the name may not.
      set(name "${CMAKE_MATCH_3}@${CMAKE_MATCH_2}")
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
  set(${kind} "${what}" PARENT_SCOPE)
endfunction()

# The include that has AUTOMOC write the meta-object code of <header> for a
# batch, or empty when the header needs none. AUTOMOC would otherwise compile
# every header's meta-object code in one file of the target, which reads all
# its headers again and was one of the longest steps of a cold build; in the
# batch that already read the header it costs little and spreads over the
# build. The include names the header by its path under src/, an include
# folder of every target, so AUTOMOC finds it there and writes the code to
# <target>_autogen/include/<path>/moc_<name>.cpp. A header that loses its
# macro only leaves a note ("No relevant classes found") until the next
# configure.
function(_dovane_header_moc header out)
  set(${out} "" PARENT_SCOPE)
  string(FIND "${header}" "${CMAKE_SOURCE_DIR}/src/" at)
  if(NOT at EQUAL 0 OR NOT EXISTS "${header}")
    return()
  endif()
  file(STRINGS "${header}" macros REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_NAMESPACE_EXPORT)[ \t]*$")
  if(NOT macros)
    return()
  endif()
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src" "${header}")
  get_filename_component(dir "${rel}" DIRECTORY)
  get_filename_component(name "${rel}" NAME_WE)
  if(dir)
    set(${out} "${dir}/moc_${name}.cpp" PARENT_SCOPE)
  else()
    set(${out} "moc_${name}.cpp" PARENT_SCOPE)
  endif()
endfunction()

# The folder of <rel> cut to <levels> levels, as an identifier.
function(_dovane_area rel levels out)
  get_filename_component(dir "${rel}" DIRECTORY)
  string(REPLACE "/" ";" parts "${dir}")
  list(LENGTH parts n)
  if(n GREATER levels)
    list(SUBLIST parts 0 ${levels} parts)
  endif()
  list(JOIN parts "/" area)
  string(MAKE_C_IDENTIFIER "${area}" area)
  set(${out} "${area}" PARENT_SCOPE)
endfunction()

# dovane_unity_groups(<target> <batch size>)
function(dovane_unity_groups target batch)
  if(batch LESS_EQUAL 1)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")

  # Each file's area: three folder levels, fewer while its area would hold
  # less than one batch.
  set(files "")
  foreach(src IN LISTS sources)
    if(NOT EXISTS "${src}")
      continue() # generated at build time: compiled on its own
    endif()
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
    _dovane_file_scope_names("${src}" names kind)
    if(kind STREQUAL "alone")
      continue()
    endif()
    list(APPEND files "${src}")
    set(_rel_${src} "${rel}")
    string(REGEX REPLACE "^;|;$" "" _own_${src} "${names}")
    set(_levels_${src} 3)
  endforeach()
  foreach(pass 1 2)
    foreach(src IN LISTS files)
      _dovane_area("${_rel_${src}}" ${_levels_${src}} area)
      set(_area_${src} "${area}")
      set(_size_${area} 0)
    endforeach()
    foreach(src IN LISTS files)
      math(EXPR _size_${_area_${src}} "${_size_${_area_${src}}} + 1")
    endforeach()
    foreach(src IN LISTS files)
      if(_size_${_area_${src}} LESS batch AND _levels_${src} GREATER 1)
        math(EXPR _levels_${src} "${_levels_${src}} - 1")
      endif()
    endforeach()
  endforeach()
  foreach(src IN LISTS files)
    _dovane_area("${_rel_${src}}" ${_levels_${src}} area)
    set(_area_${src} "${area}")
  endforeach()

  set(groups_used "")
  foreach(src IN LISTS files)
    set(rel "${_rel_${src}}")
    set(own "${_own_${src}}")
    set(area "${_area_${src}}")
    # A listed file keeps its seat in the batch it would join, so leaving a
    # file out does not move every file after it into another batch.
    set(seat_only FALSE)
    if(rel IN_LIST DOVANE_UNITY_SKIP)
      set(seat_only TRUE)
    endif()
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
        string(REGEX REPLACE "@.*" "" base "${n}")
        if(_names_${area}_${g} MATCHES ";${base}(@[^;]*)?;")
          if(NOT n MATCHES "@" OR NOT CMAKE_MATCH_0 STREQUAL ";${n};")
            set(clash TRUE)
            break()
          endif()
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
  get_target_property(automoc ${target} AUTOMOC)
  set(written "")
  foreach(group IN LISTS groups_used)
    list(LENGTH _members_${group} size)
    if(size LESS 2)
      continue()
    endif()
    list(APPEND written ${group})
    set(_content_${group} "/* one unity batch, generated by cmake/unity_groups.cmake */\n")
    foreach(src IN LISTS _members_${group})
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
      string(APPEND _content_${group} "#include \"${up}/${rel}\"\n")
      get_filename_component(dir "${rel}" DIRECTORY)
      while(dir AND NOT DEFINED _folder_${dir})
        set(_folder_${dir} ${group})
        get_filename_component(dir "${dir}" DIRECTORY)
      endwhile()
      if(automoc)
        string(REGEX REPLACE "\\.cpp$" ".h" header "${src}")
        _dovane_header_moc("${header}" moc)
        if(moc)
          string(APPEND _content_${group} "#include \"${moc}\"\n")
          set(_placed_${header} TRUE)
        endif()
      endif()
    endforeach()
  endforeach()
  # The headers whose source compiles on its own (or has another name) go
  # to the batch of their nearest folder.
  if(automoc)
    get_target_property(headers ${target} SOURCES)
    list(FILTER headers INCLUDE REGEX "\\.h$")
    foreach(header IN LISTS headers)
      if(_placed_${header})
        continue()
      endif()
      _dovane_header_moc("${header}" moc)
      if(NOT moc)
        continue()
      endif()
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${header}")
      get_filename_component(dir "${rel}" DIRECTORY)
      while(dir AND NOT DEFINED _folder_${dir})
        get_filename_component(dir "${dir}" DIRECTORY)
      endwhile()
      if(dir)
        string(APPEND _content_${_folder_${dir}} "#include \"${moc}\"\n")
      endif()
    endforeach()
  endif()
  foreach(group IN LISTS written)
    set(batch_file "${unity_dir}/${group}.cpp")
    file(WRITE "${batch_file}.new" "${_content_${group}}")
    file(COPY_FILE "${batch_file}.new" "${batch_file}" ONLY_IF_DIFFERENT)
    file(REMOVE "${batch_file}.new")
    target_sources(${target} PRIVATE "${batch_file}")
    set_source_files_properties(${_members_${group}} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
endfunction()
