#include "platform/core/FloatChars.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

// libc++ gained floating-point to_chars in release 14.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define SB_FLOAT_TO_CHARS 0
#else
#define SB_FLOAT_TO_CHARS 1
#endif

namespace sb {
namespace {

template <class F>
bool readsBack(const std::string& text, F value) {
    if constexpr (std::is_same_v<F, float>) {
        return std::strtof(text.c_str(), nullptr) == value;
    } else {
        return std::strtod(text.c_str(), nullptr) == value;
    }
}

// "d.ddde+XX" from significant digits and the power of ten of the first one.
std::string scientific(std::string digits, int exponent, bool negative) {
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1);
    }
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + e;
}

template <class F>
std::string fallback(F value) {
    if (!std::isfinite(value)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
        return buf;
    }
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude == 0) return negative ? "-0e+00" : "0e+00";
    // 17 significant digits always read back as the same double (9 for a float).
    for (int precision = 0; precision <= 16; ++precision) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", precision, magnitude);
        std::string digits;
        const char* p = buf;
        for (; *p != 'e'; ++p) {
            if (*p != '.') digits += *p;
        }
        const int exponent = std::atoi(p + 1);
        const std::string nearest = scientific(digits, exponent, negative);
        if (readsBack(nearest, value)) return nearest;
        // Beside a power of two the values that read back lie unevenly around the number,
        // so with this many digits the one next to the nearest may read back where the
        // nearest does not.
        const uint64_t m = std::strtoull(digits.c_str(), nullptr, 10);
        for (uint64_t n : {m - 1, m + 1}) {
            const std::string d = std::to_string(n);
            const int e = exponent + static_cast<int>(d.size()) - static_cast<int>(digits.size());
            std::string candidate = scientific(d, e, negative);
            if (readsBack(candidate, value)) return candidate;
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16e", static_cast<double>(value));
    return buf;
}

template <class F>
std::string shortest(F value) {
#if SB_FLOAT_TO_CHARS
    if (!std::isfinite(value)) return fallback(value);
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc()) return fallback(value);
    return std::string(buf, end);
#else
    return fallback(value);
#endif
}

}  // namespace

std::string shortestScientific(double value) {
    return shortest(value);
}
std::string shortestScientific(float value) {
    return shortest(value);
}
std::string shortestScientificFallback(double value) {
    return fallback(value);
}
std::string shortestScientificFallback(float value) {
    return fallback(value);
}

}  // namespace sb
