include(GoogleTest)

# pos_library(NAME [SOURCES...] [EXCEPT...] [LINKS libs...])
# A static library for one folder of the tree: every .cpp in the folder unless SOURCES names them, less
# the files EXCEPT names (those go to another library of the folder). Its headers are included by path
# from the top (#include "platform/runtime/money.h").
function(pos_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXCEPT;LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(file IN LISTS ARG_EXCEPT)
    list(REMOVE_ITEM ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  pos_batches(${name})
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# Link units by layer. A program's folders share two libraries: <unit>_logic, every procedure (no
# QtWidgets), and <unit>_windows, every window. Each folder records its sources with
#   pos_unit_sources(UNIT [WINDOWS files...])
# naming its window files (they may include QtWidgets); every other .cpp of the folder is logic, so a
# new procedure file needs no entry. After the folders, the program's CMakeLists makes the two libraries:
#   pos_unit_libraries(UNIT LOGIC_LINKS libs... WINDOWS_LINKS libs... PRECOMPILE headers...)
# The sources sit in global properties, so no folder's CMakeLists touches another folder's target.
function(pos_unit_sources unit)
  cmake_parse_arguments(ARG "" "" "WINDOWS" ${ARGN})
  file(GLOB logic CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(windows "")
  foreach(file IN LISTS ARG_WINDOWS)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    if(path IN_LIST logic)
      list(APPEND windows ${path})
      list(REMOVE_ITEM logic ${path})
    else()
      message(WARNING "${CMAKE_CURRENT_LIST_FILE} names the window source ${file}, which is not in the folder: "
                      "take it off the list")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY POS_UNIT_${unit}_LOGIC ${logic})
  set_property(GLOBAL APPEND PROPERTY POS_UNIT_${unit}_WINDOWS ${windows})
endfunction()

function(pos_unit_libraries unit)
  cmake_parse_arguments(ARG "" "" "LOGIC_LINKS;WINDOWS_LINKS;PRECOMPILE" ${ARGN})
  get_property(logic GLOBAL PROPERTY POS_UNIT_${unit}_LOGIC)
  get_property(windows GLOBAL PROPERTY POS_UNIT_${unit}_WINDOWS)
  pos_library(${unit}_logic SOURCES ${logic} LINKS ${ARG_LOGIC_LINKS})
  pos_library(${unit}_windows SOURCES ${windows} LINKS ${unit}_logic ${ARG_WINDOWS_LINKS})
  if(ARG_PRECOMPILE)
    target_precompile_headers(${unit}_windows PRIVATE ${ARG_PRECOMPILE})
  endif()
endfunction()

# pos_forbid_links(TARGET LIBRARY... [BECAUSE text])
# Fails the configure when TARGET links any LIBRARY, directly or through the libraries it links (their
# link-only dependencies and the imported targets' own links included), naming the chain that brings
# it in. The check runs once the whole tree is configured, so a link added later is seen too.
function(pos_forbid_links target)
  cmake_parse_arguments(ARG "" "BECAUSE" "" ${ARGN})
  # A deferred call reads its variables when it runs: the values go in as bracket arguments now (and a
  # deferred call's arguments are split again at semicolons).
  string(REPLACE ";" "," because "${ARG_BECAUSE}")
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
                 _pos_check_links [[${target}]] [[${because}]] ${ARG_UNPARSED_ARGUMENTS})")
endfunction()

# The name of a target a link item stands for: $<LINK_ONLY:x> is x, an alias its target.
function(_pos_link_target item out)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  if(TARGET ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
  endif()
  set(${out} ${item} PARENT_SCOPE)
endfunction()

function(_pos_check_links target because)
  set(forbidden "")
  foreach(lib IN LISTS ARGN)
    _pos_link_target(${lib} resolved)
    list(APPEND forbidden ${resolved})
  endforeach()
  # Breadth first over the link graph; via_<target> keeps the chain that reached each target.
  set(queue ${target})
  set(seen ${target})
  set(via_${target} ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    else()
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(item IN LISTS links)
      if(item MATCHES "^\\$<LINK_ONLY:[^$]*>$" OR NOT item MATCHES "\\$<")
        set(names ${item})
      else()
        # A target inside another generator expression counts as linked: the check errs on the safe side.
        string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" names "${item}")
      endif()
      foreach(name IN LISTS names)
        _pos_link_target("${name}" dep)
        if(dep IN_LIST forbidden)
          message(FATAL_ERROR "${target} links ${dep} (${via_${current}} -> ${dep}): ${because}")
        endif()
        if(TARGET ${dep} AND NOT dep IN_LIST seen)
          list(APPEND queue ${dep})
          list(APPEND seen ${dep})
          set(via_${dep} "${via_${current}} -> ${dep}")
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()

# pos_tests(FOLDER [SOURCES...] [LINKS libs...] [QT_MAIN] [SERVER_STORE filter])
# One GoogleTest program for a test folder, from every .cpp in it unless SOURCES names them. Every case is registered with ctest under the folder path in
# dots, so "tests/platform/files" gives platform.files.Suite.Case and `ctest -R '^platform\.files\.'`
# runs that layer alone. QT_MAIN gives the program a QApplication (offscreen in ctest). The program
# reuses the tests' shared precompiled header, and compiles in unity batches when they are on
# (PosBuildCost.cmake). SERVER_STORE registers the cases its GoogleTest filter takes a second time, as
# pg.FOLDER.Suite.Case with POS_TEST_STORE=pg: their stores lie on the test server of tools/pgtest.sh.
# SERVER_SERIAL runs those alone (they stop and start the test server). SWEEP: the program's cases are
# flows of the sweeps (tests/support/sweep/sweep.h), which leave the sites they reach for the coverage
# tests; AFTER_SWEEPS: the program's cases read those lists, so ctest runs every sweep case first (those
# registered as pg.… after the flows that run on the test server, in tools/pgtest.sh's run).
function(pos_tests folder)
  cmake_parse_arguments(ARG "QT_MAIN;SERVER_SERIAL;SWEEP;AFTER_SWEEPS" "SERVER_STORE" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  string(REPLACE "/" "." prefix "${folder}")
  string(REPLACE "/" "_" exe "test_${folder}")
  add_executable(${exe} ${ARG_SOURCES})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  pos_test_batches(${exe})
  if(ARG_QT_MAIN)
    target_link_libraries(${exe} PRIVATE pos_test_support_qtmain)
    pos_test_pch(${exe} WIDGETS)
  else()
    target_link_libraries(${exe} PRIVATE pos_test_support_main)
    pos_test_pch(${exe} PLAIN)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  set(sweep_properties "")
  if(ARG_SWEEP)
    target_link_libraries(${exe} PRIVATE pos_test_sweep)
    set(sweep_properties FIXTURES_SETUP pos_sweeps)
  endif()
  if(ARG_AFTER_SWEEPS)
    set(sweep_properties FIXTURES_REQUIRED pos_sweeps)
  endif()
  gtest_discover_tests(${exe}
    TEST_PREFIX "${prefix}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;POS_TEST_HELPER=$<TARGET_FILE:${exe}>"
               TIMEOUT 300 ${sweep_properties})
  if(ARG_SERVER_STORE)
    # The flows on the test server and the coverage test after them: a fixture of that run's own.
    set(pg_sweep_properties "")
    if(ARG_SWEEP)
      # A move onto the server and back takes seconds a run.
      set(pg_sweep_properties FIXTURES_SETUP pos_pg_sweeps TIMEOUT 1200)
    endif()
    if(ARG_AFTER_SWEEPS)
      set(pg_sweep_properties FIXTURES_REQUIRED pos_pg_sweeps)
    endif()
    gtest_discover_tests(${exe}
      TEST_PREFIX "pg.${prefix}."
      TEST_FILTER "${ARG_SERVER_STORE}"
      DISCOVERY_MODE PRE_TEST
      # One variable each: a list in ENVIRONMENT reaches the tests as its first entry only.
      PROPERTIES ENVIRONMENT "POS_TEST_STORE=pg"
                 ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen"
                 LABELS server_store
                 RUN_SERIAL ${ARG_SERVER_SERIAL}
                 TIMEOUT 300 ${pg_sweep_properties})
  endif()
endfunction()
