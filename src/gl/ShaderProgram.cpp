/*
 * Compiles up to three shader stages, links them into one GL program and turns a refusal into a
 * readable report. The usual order is compile() per stage, link(), then lookups by uniform() and
 * attribute(), and release() at the end. The calls share a sticky failed flag: fail() sets it,
 * after which compile() and link() refuse until release() clears it. Shader names live in stages
 * between compile() and link(), and a GL name of 0 stands for nothing held.
 */
#include "ShaderProgram.h"

#include "base/logging/Logging.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace Tesserin::Gl {

namespace {

GLenum glStage(ShaderProgram::Stage stage) {
    switch (stage) {
    case ShaderProgram::Stage::Vertex:
        return GL_VERTEX_SHADER;
    case ShaderProgram::Stage::Geometry:
        return GL_GEOMETRY_SHADER;
    case ShaderProgram::Stage::Fragment:
        break;
    }
    return GL_FRAGMENT_SHADER;
}

const char* stageName(ShaderProgram::Stage stage) {
    switch (stage) {
    case ShaderProgram::Stage::Vertex:
        return "vertex";
    case ShaderProgram::Stage::Geometry:
        return "geometry";
    case ShaderProgram::Stage::Fragment:
        break;
    }
    return "fragment";
}

// The log without the terminating zero and the trailing line breaks some drivers add.
std::string trimmed(std::vector<char> text) {
    // GL counts the terminating zero in the log length, so it arrives here as part of the text:
    // the four characters a, b, line feed, zero come out as "ab". A log of nothing but such
    // characters becomes empty, which fail() reports as no log.
    std::string log(text.data(), text.size());
    while (!log.empty() &&
           (log.back() == '\0' || log.back() == '\n' || log.back() == '\r' || log.back() == ' '))
        log.pop_back();
    return log;
}

std::string shaderLog(unsigned int shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // A length of 0 means that the driver kept no log, so there is nothing to fetch.
    if (length <= 0)
        return std::string();
    std::vector<char> text(std::size_t(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return trimmed(std::move(text));
}

std::string programLog(unsigned int program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return std::string();
    std::vector<char> text(std::size_t(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return trimmed(std::move(text));
}

// glGetString gives null when no context is current, and building a std::string from null is
// undefined, hence the fallback word.
std::string glText(GLenum name) {
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "unknown";
}

// Each distinct failure is logged once per run: the view makes a new context whenever its
// window changes, and the same driver refuses the same shader every time.
void warnOnce(const std::string& report) {
    static QMutex mutex;
    // The key is the whole report, with label, driver texts and log, so the same stage failing
    // with a different log is logged again. The set lasts for the process and is shared by all
    // programs.
    static QSet<QString> reported;
    const QString text = QString::fromStdString(report);
    {
        // The lock covers the lookup and the insert together, so two threads with the same report
        // cannot both pass. It is let go before logging, so the logger never runs under this
        // mutex.
        QMutexLocker lock(&mutex);
        if (reported.contains(text))
            return;
        reported.insert(text);
    }
    Base::Logging::logWarning(text);
}

} // namespace

ShaderProgram::ShaderProgram(std::string label) : label(std::move(label)) {}

// The GL names are exchanged for 0, so one object holds them afterwards and a release() on the
// source deletes nothing.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : label(std::move(other.label)), program(std::exchange(other.program, 0)),
      failed(std::exchange(other.failed, false)), failureLog(std::move(other.failureLog)),
      report(std::move(other.report)) {
    for (int i = 0; i < 3; ++i)
        stages[i] = std::exchange(other.stages[i], 0);
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        label = std::move(other.label);
        program = std::exchange(other.program, 0);
        for (int i = 0; i < 3; ++i)
            stages[i] = std::exchange(other.stages[i], 0);
        failed = std::exchange(other.failed, false);
        failureLog = std::move(other.failureLog);
        report = std::move(other.report);
    }
    return *this;
}

bool ShaderProgram::compile(Stage stage, const std::string& source) {
    // After a failure further stages are not tried, so the first failure's log and report stay in
    // place for the caller.
    if (failed)
        return false;
    // The enumerators count from 0 in declaration order, so Vertex, Geometry and Fragment use
    // slots 0, 1 and 2 of stages.
    const std::size_t slot = std::size_t(stage);
    if (stages[slot])
        glDeleteShader(stages[slot]);
    // Compiling a stage again replaces the earlier shader. The slot is emptied before the new
    // attempt, so a failure below leaves no deleted name for link() to attach.
    stages[slot] = 0;
    const unsigned int shader = glCreateShader(glStage(stage));
    if (!shader) {
        fail(std::string("the driver made no ") + stageName(stage) + " shader", std::string());
        return false;
    }
    const char* text = source.c_str();
    // The null length array tells GL that the source ends at its terminating zero.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log belongs to the shader object, so it is read before the object is deleted.
        const std::string log = shaderLog(shader);
        glDeleteShader(shader);
        fail(std::string("the ") + stageName(stage) + " shader did not compile", log);
        return false;
    }
    stages[slot] = shader;
    return true;
}

bool ShaderProgram::link() {
    if (failed) {
        // Stages that compiled before the failure are still held and would otherwise stay until
        // release().
        deleteStages();
        return false;
    }
    if (program)
        glDeleteProgram(program);
    program = glCreateProgram();
    // Empty slots are skipped, so a program without a geometry stage links from the other two.
    for (unsigned int shader : stages)
        if (shader)
            glAttachShader(program, shader);
    glLinkProgram(program);
    deleteStages(); // flagged for deletion, freed with the program
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = programLog(program);
        glDeleteProgram(program);
        // With the name back at 0, isLinked() is false and the lookups answer -1 without calling
        // GL.
        program = 0;
        fail("the program did not link", log);
        return false;
    }
    return true;
}

int ShaderProgram::uniform(const char* name) const {
    return program ? glGetUniformLocation(program, name) : -1;
}

int ShaderProgram::attribute(const char* name) const {
    return program ? glGetAttribLocation(program, name) : -1;
}

void ShaderProgram::release() {
    deleteStages();
    if (program)
        glDeleteProgram(program);
    program = 0;
    failed = false;
    failureLog.clear();
    report.clear();
}

void ShaderProgram::deleteStages() {
    for (unsigned int& shader : stages) {
        if (shader)
            glDeleteShader(shader);
        shader = 0;
    }
}

// Needs the context current for the driver texts. With label "spheres" and a refused vertex stage,
// the report starts: OpenGL shader program "spheres": the vertex shader did not compile.
void ShaderProgram::fail(const std::string& what, const std::string& log) {
    failed = true;
    failureLog = log;
    report = "OpenGL shader program \"" + label + "\": " + what + ".\nOpenGL " +
             glText(GL_VERSION) + "; " + glText(GL_RENDERER) + "; " + glText(GL_VENDOR) + ".\n" +
             (log.empty() ? std::string("The driver gave no log.") : "The driver's log:\n" + log);
    warnOnce(report);
}

} // namespace Tesserin::Gl
