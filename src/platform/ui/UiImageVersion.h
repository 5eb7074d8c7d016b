#pragma once

#include <cstdint>

namespace sb {

// A version number no other UI picture has had in this process. Every picture takes a fresh
// one when it is made and whenever its pixels change, so a renderer that caches textures by
// picture and version never mistakes a new picture for an old one at the same address.
uint32_t newUiImageVersion();

}  // namespace sb
