#pragma once

#include <string>

namespace sb {

// The shortest scientific form of a number that reads back as the same value, as
// std::to_chars(..., std::chars_format::scientific) writes it: "1.5e+00", "-3e-07", "0e+00".
// Infinity and NaN come out as printf writes them ("inf", "nan").
std::string shortestScientific(double value);
std::string shortestScientific(float value);

// The same, made from printf and strtod alone, for standard libraries that have no
// floating-point std::to_chars yet (the web build's). The functions above use it there.
std::string shortestScientificFallback(double value);
std::string shortestScientificFallback(float value);

}  // namespace sb
