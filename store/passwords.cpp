#include "store/passwords.h"

#include <stdexcept>

#include <sodium.h>

#include "platform/runtime/strings.h"

namespace store {

namespace {

// Trimmed of blanks and upper-cased as the runtime's UCase does it: every letter of Windows-1252
// ("é" and "É", "œ" and "Œ") folds, not only A to Z.
std::string Normalise(std::string_view text) {
    size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return "";
    size_t e = text.find_last_not_of(' ');
    std::string trimmed(text.substr(b, e - b + 1));
    std::string s = rt::UCase(trimmed);
    sodium_memzero(trimmed.data(), trimmed.size());
    return s;
}

void EnsureSodium() {
    if (sodium_init() < 0) throw std::runtime_error("The password library cannot start.");
}

}  // namespace

std::string HashPassword(std::string_view clearText, HashCost cost) {
    std::string text = Normalise(clearText);
    if (text.empty()) return "";
    EnsureSodium();
    char out[crypto_pwhash_STRBYTES];
    const bool least = cost == HashCost::Least;
    int rc = crypto_pwhash_str(out, text.data(), text.size(),
                               least ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                               least ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(text.data(), text.size());
    if (rc != 0) throw std::runtime_error("The password could not be hashed (out of memory).");
    return std::string(out);
}

bool PasswordMatches(std::string_view stored, std::string_view typed) {
    std::string text = Normalise(typed);
    bool match = false;
    size_t b = stored.find_first_not_of(' ');
    if (b == std::string_view::npos) {
        match = text.empty();
    } else {
        // The stored hash is taken as it stands, only without blanks that padding may have added.
        std::string hash(stored.substr(b, stored.find_last_not_of(' ') - b + 1));
        EnsureSodium();
        match = crypto_pwhash_str_verify(hash.c_str(), text.data(), text.size()) == 0;
    }
    sodium_memzero(text.data(), text.size());
    return match;
}

}  // namespace store
