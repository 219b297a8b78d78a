#pragma once
// A linked shader program. Compile and link errors come back as text naming the stage and
// carrying the driver's log.
#include <string>

namespace scope {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // `label` names the program in errors ("mesh", "ui").
    bool build(const std::string& label, const char* vertexSource, const char* fragmentSource, std::string& error);
    void use() const;
    // Location of a uniform, -1 when the program has none of that name.
    int uniform(const char* name) const;
    unsigned id() const { return id_; }

private:
    unsigned id_ = 0;
};

}  // namespace scope
