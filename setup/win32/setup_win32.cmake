# The setup program for Windows (setup.exe), the Windows sample product and
# the sample installer vexlor-setup.exe. Included from setup/CMakeLists.txt.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QX_WIN32_DIR ${CMAKE_CURRENT_SOURCE_DIR}/win32)

# The icon is drawn by our own script at build time.
set(QX_SETUP_ICON ${CMAKE_CURRENT_BINARY_DIR}/setup.ico)
add_custom_command(
  OUTPUT ${QX_SETUP_ICON}
  COMMAND Python3::Interpreter ${QX_WIN32_DIR}/make_icon.py ${QX_SETUP_ICON}
  DEPENDS ${QX_WIN32_DIR}/make_icon.py
  COMMENT "Drawing the setup program's icon"
  VERBATIM)
set_source_files_properties(${QX_WIN32_DIR}/setup.rc PROPERTIES OBJECT_DEPENDS ${QX_SETUP_ICON})

file(GLOB SETUP_WIN32_SOURCES CONFIGURE_DEPENDS ${QX_WIN32_DIR}/*.cpp)
add_executable(setup WIN32 ${SETUP_WIN32_SOURCES} ${QX_WIN32_DIR}/setup.rc)
# windres finds setup.ico in the build folder.
target_include_directories(setup PRIVATE ${QX_WIN32_DIR} ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(setup PRIVATE setup_core ole32 uuid shell32 user32 gdi32 comctl32 advapi32)
# One file that runs on any Windows: no runtime libraries beside it.
target_link_options(setup PRIVATE -static)

# For the end-to-end test: the "Enter input" dialog, which the setup flow
# itself never shows (its questions go to message boxes).
add_executable(setup_input_probe WIN32 ${QX_WIN32_DIR}/probe/input_probe.cpp
  ${QX_WIN32_DIR}/dialog_parts.cpp ${QX_WIN32_DIR}/input_dialog.cpp
  ${QX_WIN32_DIR}/done_dialog.cpp ${QX_WIN32_DIR}/welcome_dialog.cpp
  ${QX_WIN32_DIR}/progress_dialog.cpp ${QX_WIN32_DIR}/win_ui.cpp ${QX_WIN32_DIR}/answer_dialog.cpp
  ${QX_WIN32_DIR}/text_fit.cpp ${QX_WIN32_DIR}/setup.rc)
set_target_properties(setup_input_probe PROPERTIES OUTPUT_NAME setup-input-probe)
target_include_directories(setup_input_probe PRIVATE ${QX_WIN32_DIR} ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(setup_input_probe PRIVATE setup_core user32 gdi32 comctl32)
target_link_options(setup_input_probe PRIVATE -static)

# The sample product: its main program and its COM server library.
set(QX_SAMPLE_DIR ${CMAKE_CURRENT_BINARY_DIR}/sample)
add_executable(vexlor_main_program sample/vrdriv.cpp)
set_target_properties(vexlor_main_program PROPERTIES
  OUTPUT_NAME vrdriv RUNTIME_OUTPUT_DIRECTORY ${QX_SAMPLE_DIR}/build)
target_link_options(vexlor_main_program PRIVATE -static)
add_library(vexlor_library MODULE ${QX_WIN32_DIR}/sample/vexlor_dll.cpp)
set_target_properties(vexlor_library PROPERTIES
  OUTPUT_NAME vexlor PREFIX "" SUFFIX ".dll" LIBRARY_OUTPUT_DIRECTORY ${QX_SAMPLE_DIR}/build)
target_link_options(vexlor_library PRIVATE -static)

# The archive is made and appended by a qxeng that runs on the build
# machine: the native build's.
set(QX_NATIVE_QXENG "" CACHE FILEPATH "qxeng of a native build, used to make vexlor-setup.exe")
set(QX_QXENG_FOR_SAMPLE "${QX_NATIVE_QXENG}")
if(NOT QX_QXENG_FOR_SAMPLE AND EXISTS ${CMAKE_SOURCE_DIR}/build/bin/qxeng)
  set(QX_QXENG_FOR_SAMPLE ${CMAKE_SOURCE_DIR}/build/bin/qxeng)
endif()
if(NOT QX_QXENG_FOR_SAMPLE OR NOT EXISTS "${QX_QXENG_FOR_SAMPLE}")
  message(WARNING "no native qxeng (set QX_NATIVE_QXENG): vexlor-setup.exe is not built")
  return()
endif()

file(GLOB_RECURSE QX_SAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sample/files/*)
set(QX_SAMPLE_STAMP ${QX_SAMPLE_DIR}/installer.stamp)
add_custom_command(
  OUTPUT ${QX_SAMPLE_STAMP}
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sample/make_sample.sh
    ${QX_QXENG_FOR_SAMPLE} $<TARGET_FILE:setup> $<TARGET_FILE:vexlor_library>
    $<TARGET_FILE:vexlor_main_program> ${CMAKE_CURRENT_SOURCE_DIR}/sample/files
    ${QX_SAMPLE_DIR}/stage ${CMAKE_BINARY_DIR}/bin/vexlor-setup.exe ${QX_SAMPLE_STAMP}
  DEPENDS setup vexlor_library vexlor_main_program ${QX_SAMPLE_FILES} ${QX_QXENG_FOR_SAMPLE}
    ${CMAKE_CURRENT_SOURCE_DIR}/sample/make_sample.sh
  COMMENT "Building the sample installer vexlor-setup.exe"
  VERBATIM)
add_custom_target(vexlor_setup ALL DEPENDS ${QX_SAMPLE_STAMP})
