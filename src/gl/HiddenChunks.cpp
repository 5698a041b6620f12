#include "HiddenChunks.h"

#include "gl/shaders/ShaderSources.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace Tesserin::Gl {

namespace {

constexpr int cornersPerBounds = 36; // twelve triangles

// The twelve triangles of the box `low`..`high`, appended to `to`.
void appendBounds(std::vector<float>& to, const float low[3], const float high[3]) {
    // Corner c has bit 0 for x, 1 for y and 2 for z set where it lies at `high`.
    static constexpr int triangles[cornersPerBounds] = {
        0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, // z low, z high
        0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, // y low, y high
        0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, // x low, x high
    };
    for (const int c : triangles) {
        to.push_back(c & 1 ? high[0] : low[0]);
        to.push_back(c & 2 ? high[1] : low[1]);
        to.push_back(c & 4 ? high[2] : low[2]);
    }
}

} // namespace

bool HiddenChunks::create() {
    using Stage = ShaderProgram::Stage;
    program = ShaderProgram("chunk bounds");
    program.compile(Stage::Vertex, Shaders::chunkBoundsVertex);
    program.compile(Stage::Fragment, Shaders::colourFragment);
    if (!program.link())
        return false;
    clipFromWorldLocation = program.uniform("clipFromWorld");
    glGenBuffers(1, &corners);
    return true;
}

void HiddenChunks::release() {
    program.release();
    if (corners)
        glDeleteBuffers(1, &corners);
    corners = 0;
    if (!queries.empty())
        glDeleteQueries(GLsizei(queries.size()), queries.data());
    queries.clear();
}

std::size_t HiddenChunks::firstRound(std::size_t chunkCount) {
    return std::max<std::size_t>(4, chunkCount / 16);
}

std::size_t
HiddenChunks::draw(const std::vector<ChunkPart>& chunks, const float clipFromWorld[16], bool cull,
                   const std::function<void(const std::vector<ChunkPart>&)>& drawChunks) {
    cull = cull && program.isLinked();
    std::size_t hidden = 0, next = 0;
    std::vector<ChunkPart> shown;
    for (std::size_t round = firstRound(chunks.size()); next < chunks.size(); round *= 2) {
        const std::size_t end = std::min(chunks.size(), next + round);
        const bool test = cull && next > 0;
        const std::vector<bool> show =
            test ? mayShow(chunks, next, end, clipFromWorld) : std::vector<bool>();
        shown.clear();
        for (std::size_t i = next; i < end; ++i)
            if (!test || show[i - next])
                shown.push_back(chunks[i]);
            else
                hidden += chunks[i].range.count;
        if (!shown.empty())
            drawChunks(shown);
        next = end;
    }
    return hidden;
}

std::vector<bool> HiddenChunks::mayShow(const std::vector<ChunkPart>& chunks, std::size_t from,
                                        std::size_t to, const float clipFromWorld[16]) {
    std::vector<bool> show(to - from, true);
    std::vector<float> triangles;
    std::vector<std::size_t> tested;
    for (std::size_t i = from; i < to; ++i)
        if (chunks[i].testable) {
            appendBounds(triangles, chunks[i].low, chunks[i].high);
            tested.push_back(i - from);
        }
    if (tested.empty())
        return show;
    if (queries.size() < tested.size()) {
        const std::size_t had = queries.size();
        queries.resize(tested.size());
        glGenQueries(GLsizei(tested.size() - had), queries.data() + had);
    }

    // The frame's state, put back after the bounds.
    GLboolean colourMask[4], depthMask = GL_TRUE;
    GLint depthFunction = GL_LESS, usedProgram = 0;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    glGetIntegerv(GL_CURRENT_PROGRAM, &usedProgram);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    // A bound as near as what was drawn counts as showing.
    glDepthFunc(GL_LEQUAL);

    glUseProgram(program.name());
    glUniformMatrix4fv(clipFromWorldLocation, 1, GL_FALSE, clipFromWorld);
    glBindBuffer(GL_ARRAY_BUFFER, corners);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(float)), triangles.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    for (std::size_t k = 0; k < tested.size(); ++k) {
        glBeginQuery(GL_ANY_SAMPLES_PASSED, queries[k]);
        glDrawArrays(GL_TRIANGLES, GLint(k * cornersPerBounds), cornersPerBounds);
        glEndQuery(GL_ANY_SAMPLES_PASSED);
    }
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glUseProgram(GLuint(usedProgram));
    glDepthFunc(GLenum(depthFunction));
    glDepthMask(depthMask);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);

    for (std::size_t k = 0; k < tested.size(); ++k) {
        GLuint passed = 1;
        glGetQueryObjectuiv(queries[k], GL_QUERY_RESULT, &passed);
        show[tested[k]] = passed != 0;
    }
    return show;
}

} // namespace Tesserin::Gl
