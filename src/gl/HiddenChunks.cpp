/*
 * Draws a list of chunks in growing rounds through a callback and leaves out those whose bounds
 * would not show against the depth that earlier rounds left. In each round after the first, window
 * rectangles first pick out the chunks that need no query, occlusion queries decide about the
 * rest, and the callback then draws the survivors. Both checks look only at earlier rounds, so
 * chunks of one round never hide one another. The caller passes the chunks nearest first, since
 * near ones drawn early hide the most. Without a linked program the rounds still run, but every
 * chunk is drawn.
 */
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
    // Corner 5, for example, has bits 0 and 2 set: high x, low y, high z.
    for (const int c : triangles) {
        to.push_back(c & 1 ? high[0] : low[0]);
        to.push_back(c & 2 ? high[1] : low[1]);
        to.push_back(c & 4 ? high[2] : low[2]);
    }
}

// The window rectangles of the chunks the rounds drew so far, to tell the chunks that surely
// show. Past a few thousand of them the queries alone decide, so that a frame's cost stays in
// proportion.
class DrawnPlaces {
public:
    // Where the frame drew earlier things, their places are unknown, so no chunk counts as free
    // and queries decide.
    explicit DrawnPlaces(bool drawnBefore) : everywhere(drawnBefore) {}

    void add(const ChunkPart& chunk) {
        // A chunk that is not testable has no usable rectangle and might cover any part of the
        // window, so from here on nothing counts as free.
        if (!chunk.testable() || drawn.size() >= mostPlaces)
            everywhere = true;
        else
            drawn.push_back(&chunk);
    }
    // Whether the middle of `chunk`'s rectangle lies outside all of them, so that it shows.
    bool leaveFree(const ChunkPart& chunk) const {
        if (everywhere || !chunk.testable())
            return false;
        const float middle[2] = {0.5f * (chunk.windowLow[0] + chunk.windowHigh[0]),
                                 0.5f * (chunk.windowLow[1] + chunk.windowHigh[1])};
        for (const ChunkPart* other : drawn)
            if (middle[0] >= other->windowLow[0] && middle[0] <= other->windowHigh[0] &&
                middle[1] >= other->windowLow[1] && middle[1] <= other->windowHigh[1])
                return false;
        return true;
    }

private:
    static constexpr std::size_t mostPlaces = 4096;
    bool everywhere;
    // Points into the vector given to HiddenChunks::draw, which must stay unchanged until that
    // draw ends.
    std::vector<const ChunkPart*> drawn;
};

} // namespace

bool HiddenChunks::create() {
    using Stage = ShaderProgram::Stage;
    program = ShaderProgram("chunk bounds");
    program.compile(Stage::Vertex, Shaders::chunkBoundsVertex);
    program.compile(Stage::Fragment, Shaders::colourFragment);
    if (!program.link())
        return false;
    clipFromWorldLocation = program.uniform("clipFromWorld");
    // Made only once the program has linked, so a refusal leaves no buffer behind.
    glGenBuffers(1, &corners);
    return true;
}

void HiddenChunks::release() {
    program.release();
    if (corners)
        glDeleteBuffers(1, &corners);
    // Zeroed, as the query list is emptied, so that a second release deletes nothing twice.
    corners = 0;
    if (!queries.empty())
        glDeleteQueries(GLsizei(queries.size()), queries.data());
    queries.clear();
}

std::size_t HiddenChunks::firstRound(std::size_t chunkCount) {
    // 100 chunks give rounds of 6, 12, 24, 48 and the last 10. The minimum of 4 also keeps the
    // round above zero, without which the loop in draw would never advance.
    return std::max<std::size_t>(4, chunkCount / 16);
}

std::size_t
HiddenChunks::draw(const std::vector<ChunkPart>& chunks, const float clipFromWorld[16], bool cull,
                   bool drawnBefore,
                   const std::function<void(const std::vector<ChunkPart>&)>& drawChunks) {
    cull = cull && program.isLinked();
    queried = 0;
    DrawnPlaces drawn(drawnBefore);
    std::size_t hidden = 0, next = 0;
    std::vector<ChunkPart> shown;
    std::vector<bool> known;
    for (std::size_t round = firstRound(chunks.size()); next < chunks.size(); round *= 2) {
        const std::size_t end = std::min(chunks.size(), next + round);
        // The first round has no depth from nearer chunks to be tested against.
        const bool test = cull && next > 0;
        std::vector<bool> show;
        if (test) {
            known.assign(end - next, false);
            for (std::size_t i = next; i < end; ++i)
                known[i - next] = drawn.leaveFree(chunks[i]);
            show = mayShow(chunks, next, end, clipFromWorld, known);
        }
        shown.clear();
        for (std::size_t i = next; i < end; ++i)
            if (!test || show[i - next]) {
                shown.push_back(chunks[i]);
                // Adds the caller's element, not its copy in `shown`, which the next round clears.
                if (cull)
                    drawn.add(chunks[i]);
            } else {
                // Counts boxes, not chunks.
                hidden += chunks[i].range.count;
            }
        if (!shown.empty())
            drawChunks(shown);
        next = end;
    }
    return hidden;
}

std::vector<bool> HiddenChunks::mayShow(const std::vector<ChunkPart>& chunks, std::size_t from,
                                        std::size_t to, const float clipFromWorld[16],
                                        const std::vector<bool>& known) {
    // Chunks that get no query, being known to show or not testable, keep this true.
    std::vector<bool> show(to - from, true);
    std::vector<float> triangles;
    std::vector<std::size_t> tested;
    for (std::size_t i = from; i < to; ++i)
        if (chunks[i].testable() && !known[i - from]) {
            appendBounds(triangles, chunks[i].low, chunks[i].high);
            // Kept relative to `from`, so that result k finds its place in `show`.
            tested.push_back(i - from);
        }
    if (tested.empty())
        return show;
    queried += tested.size();
    // The pool only grows and is reused by later rounds and frames; each result is read before
    // this method returns.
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
    // Bounds that wrote depth would hide one another and the boxes drawn after them.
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
        // Each chunk has 36 vertices in the shared buffer, so the third tested one starts at
        // vertex 72.
        glDrawArrays(GL_TRIANGLES, GLint(k * cornersPerBounds), cornersPerBounds);
        glEndQuery(GL_ANY_SAMPLES_PASSED);
    }
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glUseProgram(GLuint(usedProgram));
    glDepthFunc(GLenum(depthFunction));
    glDepthMask(depthMask);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);

    // Results are read only after all the round's queries are issued, so that the driver can work
    // through them together rather than be waited on after each.
    for (std::size_t k = 0; k < tested.size(); ++k) {
        // Starts as showing, so a call that writes no result leaves the chunk drawn.
        GLuint passed = 1;
        glGetQueryObjectuiv(queries[k], GL_QUERY_RESULT, &passed);
        show[tested[k]] = passed != 0;
    }
    return show;
}

} // namespace Tesserin::Gl
