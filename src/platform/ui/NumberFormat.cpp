/*
 * Formats a number as a whole percentage by working on its shortest decimal digits instead of
 * multiplying it, so no binary error enters the rounding. The digits are split at the shifted
 * decimal point, rounded by the first dropped digit, then given sign, group commas and percent
 * sign.
 */
#include "platform/ui/NumberFormat.h"

#include "platform/core/FloatChars.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace sb {
namespace {

// `sci` is the shortest scientific form of a finite number: [-]d[.ddd]e[+-]XX.
std::string percentFromScientific(std::string_view sci) {
    bool negative = false;
    if (!sci.empty() && sci[0] == '-') {
        negative = true;
        sci.remove_prefix(1);
    }
    const size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos)) {
        if (c != '.') digits += c;
    }
    // For 12.345 the input is 1.2345e+01: digits 12345, exponent 1, point 4. That leaves 1234 with
    // 5 as the first dropped digit, which rounds to 1235.
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    // value = 0.d1d2... * 10^(exponent + 1); times 100 moves the point two places right.
    const long point = static_cast<long>(exponent) + 1 + 2;  // digits before the point
    const long n = static_cast<long>(digits.size());

    std::string whole;
    int firstFraction = 0;
    if (point <= 0) {
        whole = "0";
        // With 0.005 the point is 0 and the dropped digit is 5, giving 1. Below that, as with
        // 0.0005, the first dropped digit is a zero.
        firstFraction = point == 0 ? digits[0] - '0' : 0;
    } else if (point >= n) {
        whole = digits + std::string(static_cast<size_t>(point - n), '0');
    } else {
        whole = digits.substr(0, static_cast<size_t>(point));
        firstFraction = digits[static_cast<size_t>(point)] - '0';
    }
    // Half away from zero: a first dropped digit of 5 or more rounds the magnitude up.
    if (firstFraction >= 5) {
        int i = static_cast<int>(whole.size()) - 1;
        for (; i >= 0; --i) {
            if (whole[i] == '9') {
                whole[i] = '0';
            } else {
                ++whole[i];
                break;
            }
        }
        // The carry ran through every digit: 9.995 gives 999, then 000, then 1000.
        if (i < 0) whole.insert(whole.begin(), '1');
    }
    const size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);

    std::string out;
    // Tested after rounding, so -0.001 gives 0% without a sign.
    if (negative && whole != "0") out += '-';
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    out += '%';
    return out;
}

// F stays float for floats: widened to double, 0.005f would read as 0.00499... and round to 0%.
template <class F>
std::string format(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return percentFromScientific(shortestScientific(value));
}

}  // namespace

std::string formatP0(double value) {
    return format(value);
}

std::string formatP0(float value) {
    return format(value);
}

}  // namespace sb
