// Selvo: the keyboard register, the touch register's program with its keyboard forms. It starts on the
// same splash window, which refuses a second register on the machine (the two share one lock), and runs
// the sales window's start-up on the data folder beside the program. It reads no command line.
#include "register/sales/imagefrm.h"

int main(int argc, char** argv) { return RegisterMain(argc, argv, RegisterBuild::Keyboard); }
