/*
 * Turns a vertex and a fragment source into a linked program and owns its GL name. build compiles
 * both stages, links them and swaps the result in only on success, so a failed rebuild leaves the
 * earlier program usable. A GL context must be current throughout, also when a built program is
 * destroyed.
 */
#include "platform/render/GlProgram.h"

#include "platform/render/Gl.h"

namespace sb {
namespace {

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length counts the terminating NUL, which the loop below trims; with no log, the
    // single NUL trims to an empty string.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

GLuint compile(GLenum kind, const char* source, bool gles, const std::string& defines,
               std::string& error) {
    // ES fragment shaders have no default float precision; highp is what the desktop has.
    const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                              : "#version 330 core\n";
    // GLSL wants the version directive first, so the header leads.
    const char* parts[] = {header, defines.c_str(), source};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
                infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* name, const char* vertex, const char* fragment, bool gles,
                      std::string& error, const std::string& defines) {
    std::string err;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, gles, defines, err);
    // Skipped after a failed vertex stage, so err keeps that stage's log.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, gles, defines, err) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        error = std::string(name) + " " + err;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go with the program, so this covers a
    // failed link too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = std::string(name) + " link: " + infoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

// Gives -1 for a name the linked program does not use; glUniform calls ignore that location.
int GlProgram::uniform(const char* name) const {
    return glGetUniformLocation(id_, name);
}

void GlProgram::use() const {
    glUseProgram(id_);
}

}  // namespace sb
