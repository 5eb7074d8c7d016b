#pragma once

#include <string>

namespace sb {

// The standard numeric format "P0": the value times 100 as a whole number, rounded half away
// from zero, with group separators and a percent sign: 0.5 -> "50%", 0.005 -> "1%",
// 12.345 -> "1,235%", -0.25 -> "-25%".
//
// The value is taken as the shortest decimal that reads back as the same number (0.005f is
// "0.005", not 0.00499999988...), so a value written as 0.005 rounds up as it reads, not
// down as its binary neighbour would. The float overload does this at float precision, which
// is what UI fields hold. A result of zero has no sign; NaN gives "NaN" and infinities
// "Infinity" and "-Infinity".
std::string formatP0(double value);
std::string formatP0(float value);

}  // namespace sb
