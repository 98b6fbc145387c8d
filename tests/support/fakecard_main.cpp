// The stand-in card program as a program of its own, for trying a charge on the running register:
//   build/bin/fakecard CARDFOLDER [approve|decline|...] [late=SECONDS]
#include <string>
#include <vector>

#include "tests/support/fakecard.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return fakecard::Run(args);
}
