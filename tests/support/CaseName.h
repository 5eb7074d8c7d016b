#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace sb::test {

// A table row's sentence ("listed scene missing") as a test name: letters and digits kept, the
// rest an underscore.
struct WhatAsName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string n;
        for (char ch : std::string_view(info.param.what))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    }
};

}  // namespace sb::test
