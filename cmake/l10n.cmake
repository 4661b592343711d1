# The text accessor S and its catalogues are generated at build time from
# assets/l10n (which is therefore kept out of the Qt resources): nothing is
# read from disk at run time.
if(CMAKE_CROSSCOMPILING)
  set(DOVANE_L10N_GEN "" CACHE FILEPATH "l10n_gen built for the build machine")
  if(NOT DOVANE_L10N_GEN)
    message(FATAL_ERROR "Cross builds need -DDOVANE_L10N_GEN=<host l10n_gen>")
  endif()
  set(_l10n_gen ${DOVANE_L10N_GEN})
  set(_l10n_gen_dep ${DOVANE_L10N_GEN})
else()
  set(_l10n_gen $<TARGET_FILE:l10n_gen>)
  set(_l10n_gen_dep l10n_gen)
endif()

# The key groups of a key set, by the generator's rule: a key's text up to its
# first underscore, "misc" for keys without one. Read from the lines of
# keys.json (one key per line), which therefore re-runs cmake when it changes.
function(_dovane_l10n_groups keys out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${keys})
  file(STRINGS ${keys} _lines REGEX "^  \"[^\"]+\":")
  set(_groups "")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "^  \"([^\"]+)\":.*" "\\1" _key "${_line}")
    string(FIND "${_key}" "_" _cut)
    if(_cut EQUAL -1)
      set(_g misc)
    else()
      string(SUBSTRING "${_key}" 0 ${_cut} _g)
    endif()
    list(APPEND _groups ${_g})
  endforeach()
  list(REMOVE_DUPLICATES _groups)
  list(SORT _groups)
  set(${out} ${_groups} PARENT_SCOPE)
endfunction()

# dovane_l10n_generate(<catalogue dir> <namespace> <header relative to out dir> <out dir> <target> [--runtime])
function(dovane_l10n_generate dir class header out target)
  get_filename_component(_name ${header} NAME_WE)
  get_filename_component(_sub ${header} DIRECTORY)
  set(_h ${out}/${header})
  set(_cpp ${out}/${_sub}/${_name}_keys.cpp)
  _dovane_l10n_groups(${dir}/keys.json _groups)
  set(_headers ${_h} ${out}/${_sub}/${_name}_base.h)
  foreach(_g IN LISTS _groups)
    list(APPEND _headers ${out}/${_sub}/${_name}/${_g}.h)
  endforeach()
  string(REPLACE ";" "," _group_arg "${_groups}")
  file(GLOB _inputs CONFIGURE_DEPENDS ${dir}/*.json ${dir}/written/*.json)
  add_custom_command(OUTPUT ${_headers} ${_cpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/${_sub}
    COMMAND ${_l10n_gen} ${dir} ${_h} ${_cpp} ${class} ${header} ${ARGN} --groups ${_group_arg}
    DEPENDS ${_inputs} ${_l10n_gen_dep}
    COMMENT "Generating ${class} from ${dir}"
    VERBATIM)
  add_custom_target(${target}_l10n DEPENDS ${_headers} ${_cpp})
  target_sources(${target} PRIVATE ${_headers} ${_cpp})
  target_include_directories(${target} PUBLIC ${out})
  add_dependencies(${target} ${target}_l10n)
endfunction()

dovane_l10n_generate(${CMAKE_SOURCE_DIR}/assets/l10n S generated/l10n/s.h
  ${CMAKE_BINARY_DIR}/l10n dovane_core --runtime)

# A small fixture catalogue run through the same generator, for the round-trip tests.
if(TARGET core_tests)
  dovane_l10n_generate(${CMAKE_SOURCE_DIR}/tests/fixtures/l10n FixtureTexts fixture/fixture_texts.h
    ${CMAKE_BINARY_DIR}/l10n_fixture core_tests)
endif()

# A broken catalogue stops the build with the file and key named.
if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
  foreach(_case placeholder unknown_key written_over_given written_placeholder written_order)
    add_test(NAME l10n_gen_rejects_${_case}
      COMMAND l10n_gen ${CMAKE_SOURCE_DIR}/tests/fixtures/l10n_bad/${_case}
              ${CMAKE_BINARY_DIR}/l10n_bad/${_case}.h ${CMAKE_BINARY_DIR}/l10n_bad/${_case}.cpp Bad bad.h)
  endforeach()
  set_tests_properties(l10n_gen_rejects_placeholder PROPERTIES
    PASS_REGULAR_EXPRESSION "zh_CN.json: pair: placeholder \\{2\\} but the key takes 2 argument")
  set_tests_properties(l10n_gen_rejects_unknown_key PROPERTIES
    PASS_REGULAR_EXPRESSION "zh_CN.json: pia: not a key of keys.json")
  set_tests_properties(l10n_gen_rejects_written_over_given PROPERTIES
    PASS_REGULAR_EXPRESSION "written/zh_TW.json: plain: the given catalogue already has this key")
  set_tests_properties(l10n_gen_rejects_written_placeholder PROPERTIES
    PASS_REGULAR_EXPRESSION "written/zh_CN.json: pair: placeholder \\{0\\} appears 2 time")
  set_tests_properties(l10n_gen_rejects_written_order PROPERTIES
    PASS_REGULAR_EXPRESSION "written/en.json: open: out of the order of keys.json")
endif()
