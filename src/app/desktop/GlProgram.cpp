/*
 * Turns a vertex and a fragment source into a linked program: each stage is compiled, both are
 * linked, and the first failure stops the build with its text in the error. build has to succeed
 * before use and uniform can serve, and all of it needs a current OpenGL context.
 */
#include "app/desktop/GlProgram.h"

#include <epoxy/gl.h>

#include <vector>

namespace scope {

namespace {
std::string shaderLog(GLuint s) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    // With no log the length is 0; the single zeroed char then yields an empty string.
    std::vector<char> buf(static_cast<size_t>(std::max(n, 1)));
    glGetShaderInfoLog(s, n, nullptr, buf.data());
    return buf.data();
}

GLuint compile(GLenum stage, const char* src, const std::string& label, std::string& error) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = "the " + label + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + shaderLog(s);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const std::string& label, const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, label, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, label, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; they go when the program does.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> buf(static_cast<size_t>(std::max(n, 1)));
        glGetProgramInfoLog(p, n, nullptr, buf.data());
        error = "the " + label + " shader program does not link: " + std::string(buf.data());
        glDeleteProgram(p);
        return false;
    }
    // The old program is given up only once the new one has linked, so a failed rebuild leaves it
    // usable. Uniform locations must be looked up again afterwards.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    return true;
}

void GlProgram::use() const { glUseProgram(id_); }

int GlProgram::uniform(const char* name) const { return glGetUniformLocation(id_, name); }

}  // namespace scope
