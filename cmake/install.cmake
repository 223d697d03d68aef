# What "cmake --install" puts in place: the programs, the manual page, and the
# engine as libraries with their headers and a CMake package, so that another
# program can link it:
#
#   find_package(qxeng REQUIRED)
#   target_link_libraries(tool PRIVATE qxeng::engine)
include(CMakePackageConfigHelpers)

install(TARGETS qxeng RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET setup)
  install(TARGETS setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/doc/qxeng.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

get_property(QX_LAYERS GLOBAL PROPERTY QX_ENGINE_LAYERS)
set_target_properties(qxeng_engine PROPERTIES EXPORT_NAME engine)
install(TARGETS ${QX_LAYERS} qxeng_engine EXPORT qxengTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(layer ${QX_LAYERS})
  string(REGEX REPLACE "^qxeng_" "" folder ${layer})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/engine/${folder}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qxeng/${folder}
    FILES_MATCHING PATTERN "*.h")
endforeach()

set(QX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qxeng)
install(EXPORT qxengTargets NAMESPACE qxeng:: DESTINATION ${QX_PACKAGE_DIR})
# The engine links zlib (gzip-packed archives); the package asks for it too.
set(QX_PACKAGE_NEEDS_ZLIB ON)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/qxengConfig.cmake.in
  ${CMAKE_BINARY_DIR}/qxengConfig.cmake INSTALL_DESTINATION ${QX_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qxengConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/qxengConfig.cmake ${CMAKE_BINARY_DIR}/qxengConfigVersion.cmake
  DESTINATION ${QX_PACKAGE_DIR})
