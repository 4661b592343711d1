# AUTOMOC runs moc through a wrapper that keeps only the project's include
# directories (see moc_wrapper.sh.in): a cold build ran moc on some three
# hundred headers at about three seconds each.
if(CMAKE_HOST_UNIX AND TARGET Qt6::moc)
  get_target_property(DOVANE_REAL_MOC Qt6::moc LOCATION)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/moc_wrapper.sh.in ${CMAKE_BINARY_DIR}/moc_wrapper.sh @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set_target_properties(Qt6::moc PROPERTIES IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/moc_wrapper.sh)
  get_target_property(_dovane_moc_configs Qt6::moc IMPORTED_CONFIGURATIONS)
  if(_dovane_moc_configs)
    foreach(_config IN LISTS _dovane_moc_configs)
      set_target_properties(Qt6::moc PROPERTIES IMPORTED_LOCATION_${_config} ${CMAKE_BINARY_DIR}/moc_wrapper.sh)
    endforeach()
  endif()
endif()
