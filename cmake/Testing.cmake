# GoogleTest: Debian's prebuilt library natively, its source tree for a cross build.
if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)  # newer source trees name them already
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()

# A unit-test binary of one folder.
function(add_unit_tests name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main project_options project_warnings)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# End-to-end cases of a program: every *.case file in `folder` runs through the real program
# (see tests/README.md for the case format); further arguments are options of case_runner.
function(add_program_cases program folder)
  file(GLOB cases CONFIGURE_DEPENDS ${folder}/*.case)
  foreach(case ${cases})
    get_filename_component(case_name ${case} NAME_WE)
    add_test(NAME e2e.${program}.${case_name}
             COMMAND case_runner ${ARGN} $<TARGET_FILE:${program}> ${case}
                     ${CMAKE_BINARY_DIR}/e2e/${program}/${case_name})
  endforeach()
endfunction()

# End-to-end cases of a converter. A Windows program is also checked to be of the GUI
# subsystem, so that its start opens no console window.
function(add_converter_cases program folder)
  add_program_cases(${program} ${folder})
  if(WIN32)
    add_test(NAME gui_subsystem.${program}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
                     -P ${PROJECT_SOURCE_DIR}/cmake/check_gui_subsystem.cmake)
  endif()
endfunction()
