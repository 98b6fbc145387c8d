include(GoogleTest)

# pos_library(NAME [SOURCES...] [LINKS libs...])
# A static library for one folder of the tree: every .cpp in the folder unless SOURCES names them. Its
# headers are included by path from the top (#include "platform/runtime/money.h").
function(pos_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# pos_tests(FOLDER [SOURCES...] [LINKS libs...] [QT_MAIN])
# One GoogleTest program for a test folder, from every .cpp in it unless SOURCES names them. Every case is registered with ctest under the folder path in
# dots, so "tests/platform/files" gives platform.files.Suite.Case and `ctest -R '^platform\.files\.'`
# runs that layer alone. QT_MAIN gives the program a QApplication (offscreen in ctest).
function(pos_tests folder)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  string(REPLACE "/" "." prefix "${folder}")
  string(REPLACE "/" "_" exe "test_${folder}")
  add_executable(${exe} ${ARG_SOURCES})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_QT_MAIN)
    target_link_libraries(${exe} PRIVATE pos_test_support_qtmain)
  else()
    target_link_libraries(${exe} PRIVATE pos_test_support_main)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${exe}
    TEST_PREFIX "${prefix}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;POS_TEST_HELPER=$<TARGET_FILE:${exe}>"
               TIMEOUT 300)
endfunction()
