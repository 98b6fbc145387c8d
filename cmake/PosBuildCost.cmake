# What a build costs. Included once from the top CMakeLists, before any folder.
#
# - Unity batches: the libraries made by pos_library and pos_unit_libraries compile their sources
#   POS_UNITY_BATCH to one compiler run, so the Qt and standard headers are parsed once a batch instead of
#   once a file (the platform, store and common libraries build in well under half the time so). The
#   files of a batch share one translation unit: two files of one library may not define the same name at
#   file scope (in an unnamed namespace or static), nor leave a `using namespace` or a macro behind for the
#   next file; ui::Q (platform/ui/qtext.h) is the windows' one text conversion. The libraries named in
#   POS_UNITY_SEPARATE still compile file by file: their files keep small helpers and layout constants of
#   the same name (Cell(), At(), Bytes(), kWidth ...). -DPOS_UNITY_BUILD=OFF compiles every library file
#   by file.
# - The test programs compile in batches of POS_TEST_UNITY_BATCH sources on their precompiled header (each
#   test file pays for gtest's and the project's headers and their templates once a batch). The same rule
#   holds there: two test files of one program define no name of the same spelling at file scope (the
#   fixtures, helpers and constants in their unnamed namespaces included), since which files share a batch
#   moves as files are added. A file that must keep such a name says so with
#   set_source_files_properties(file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) in its CMakeLists.
# - The test programs share two precompiled headers (POS_TEST_PCH, and POS_TEST_PCH_WIDGETS for the
#   programs with a QApplication; their targets are in tests/support/CMakeLists.txt). gcc takes a header
#   precompiled once under another program's definitions; clang refuses it, and there each program
#   compiles its own.
# - The linker is mold when it is installed (tools/setup.sh installs it), else the compiler's own.
option(POS_UNITY_BUILD "Compile the libraries in batches of sources" ON)
set(POS_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unity batch")
set(POS_UNITY_SEPARATE)
set(POS_TEST_UNITY_BATCH 8 CACHE STRING "Test sources compiled together in one unity batch (0: a program in one)")

find_program(POS_MOLD mold)
if(POS_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# pos_batches(TARGET): the library compiles in unity batches (when POS_UNITY_BUILD is on and it is not one
# of POS_UNITY_SEPARATE).
function(pos_batches target)
  if(POS_UNITY_BUILD AND NOT target IN_LIST POS_UNITY_SEPARATE)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${POS_UNITY_BATCH})
  endif()
endfunction()

# pos_test_batches(TARGET): the test program compiles in unity batches of its own size.
function(pos_test_batches target)
  if(POS_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${POS_TEST_UNITY_BATCH})
  endif()
endfunction()

set(POS_TEST_PCH
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <chrono> <cstdint> <cstdlib> <filesystem> <fstream> <functional> <map> <memory>
  <optional> <set> <sstream> <string> <string_view> <thread> <utility> <vector>)
set(POS_TEST_PCH_WIDGETS ${POS_TEST_PCH}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QImage> <QLabel> <QLineEdit> <QListWidget>
  <QMainWindow> <QPushButton> <QTableWidget> <QTimer> <QVBoxLayout> <QWidget>)

# pos_test_pch(TARGET WIDGETS|PLAIN): the test program's precompiled header.
function(pos_test_pch target kind)
  if(kind STREQUAL "WIDGETS")
    set(shared pos_test_pch_widgets)
    set(headers ${POS_TEST_PCH_WIDGETS})
  else()
    set(shared pos_test_pch)
    set(headers ${POS_TEST_PCH})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} REUSE_FROM ${shared})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()
