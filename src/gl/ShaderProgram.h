#pragma once
// ShaderProgram: one GLSL program, built from its stages with the context current. Where the
// driver refuses a stage or the link, the driver's info log is kept, and a warning naming the
// program, the stage, the driver and that log is written once per run (the same failure on a
// later context is not repeated), so that a user can paste it into a bug report.
// Like the other GL holders it frees nothing when destroyed: call release() with the context
// current.

#include <string>

namespace Tesserin::Gl {

class ShaderProgram {
public:
    enum class Stage { Vertex, Geometry, Fragment };

    // `label` names the program in the warning, such as "spheres".
    explicit ShaderProgram(std::string label = std::string());
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram() = default;

    // Compiles `source` as `stage` and keeps it for link(). False where the driver refuses
    // it; then infoLog() says why, and link() fails too.
    bool compile(Stage stage, const std::string& source);
    // Links the compiled stages into the program and frees the stages. False where a stage
    // failed or the driver refuses the link.
    bool link();

    bool isLinked() const { return program != 0; }
    // The GL program name; 0 until link() succeeds.
    unsigned int name() const { return program; }
    // The location of a uniform or vertex attribute; -1 where the program has none by that
    // name (the driver drops the unused ones).
    int uniform(const char* name) const;
    int attribute(const char* name) const;

    // The driver's log of the compile or link that failed; empty while nothing failed.
    const std::string& infoLog() const { return failureLog; }
    // The whole warning text of the failure, as logged; empty while nothing failed.
    const std::string& failureReport() const { return report; }

    // Frees the program and any stage not yet linked; the program can be built again.
    void release();

private:
    void fail(const std::string& what, const std::string& log);
    void deleteStages();

    std::string label;
    unsigned int program = 0;
    unsigned int stages[3] = {};
    bool failed = false;
    std::string failureLog;
    std::string report;
};

} // namespace Tesserin::Gl
