// The first step of every process of the suite: each program's main (through suite::ProgramShell) and
// each test program's main (tests/support) call it before anything else, so a test meets every guard the
// programs meet.
//
//   int main(int argc, char** argv) {
//       store::SetUpSuite();
//       ...
//   }
//
// It tells the database layer which database names live inside the store file, tells the file layer the
// store's own files and folders (no output replaces them: files/access.h), and makes the prompt layer
// refuse a box while the process holds the store from the other stations. Calling it again does no harm.
#pragma once

namespace store {

void SetUpSuite();

}  // namespace store
