// Forced into every unit of the fuzzing build. clang 14 has no __builtin_source_location, so the
// standard library of the system (libstdc++ 12) leaves std::source_location undeclared under it; the
// same class is given here from the builtins clang 14 does have (constexpr: clang 14 refuses a consteval
// one in a default argument). Units built by gcc never see this file.
#pragma once

#if defined(__clang__) && __cplusplus >= 202002L && !__has_builtin(__builtin_source_location)
#include <cstdint>
#include <source_location>

namespace std {
struct source_location {
    static constexpr source_location current(const char* file = __builtin_FILE(),
                                             const char* function = __builtin_FUNCTION(),
                                             uint_least32_t line = __builtin_LINE(),
                                             uint_least32_t column = __builtin_COLUMN()) noexcept {
        source_location s;
        s.file_ = file;
        s.function_ = function;
        s.line_ = line;
        s.column_ = column;
        return s;
    }
    constexpr source_location() noexcept = default;
    constexpr uint_least32_t line() const noexcept { return line_; }
    constexpr uint_least32_t column() const noexcept { return column_; }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    uint_least32_t line_ = 0;
    uint_least32_t column_ = 0;
};
}  // namespace std
#endif
