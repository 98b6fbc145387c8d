// A failure after which the register must not go on (the transaction numbers cannot be trusted): the
// message has been shown; the window that called the procedure closes the program.
#pragma once

#include <stdexcept>
#include <string>

class RegisterStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
