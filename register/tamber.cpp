// tamber: the touch-screen register. It starts on its splash window, which refuses a second register on
// the machine, and runs the sales window's start-up on the data folder beside the program
// (<program folder>/posdata, or the server path of a station's Sdata.tvy). It reads no command line.
#include "register/sales/imagefrm.h"

int main(int argc, char** argv) { return RegisterMain(argc, argv, RegisterBuild::Touch); }
