#pragma once

#include <string>

namespace sb {

// A linked GLSL program. Sources are written once in the common subset of GLSL 3.30 and
// GLSL ES 3.00 (no version line); the right header is put in front for the context at hand.
class GlProgram {
  public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Compiles and links; false with the compiler's log in `error`. `defines` (preprocessor
    // lines) go in front of both sources, after the version line.
    bool build(const char* name, const char* vertex, const char* fragment, bool gles,
               std::string& error, const std::string& defines = {});
    unsigned id() const { return id_; }
    int uniform(const char* name) const;
    void use() const;

  private:
    unsigned id_ = 0;
};

}  // namespace sb
