#pragma once
// Leaves out the chunks of boxes hidden behind nearer ones. The chunks are drawn nearest
// first, in rounds, each twice as large as the one before; ahead of each round after the
// first, the bounds of its chunks are drawn against the depth of what the rounds before drew,
// writing neither colour nor depth, each in an occlusion query, and a chunk none of whose
// bounds' samples would pass the depth test is left out. Its boxes lie inside those bounds,
// so none of their samples would have passed either: the picture is the same as drawn without
// the test (the same chunks in the same order). Rounds rather than one query a chunk, since a
// software driver finishes all the drawing before it so as to answer a query. A chunk whose
// middle lies, in the window, outside everything drawn before it is drawn without a query:
// nothing can hide it there (and a chunk drawn that a query would have left out changes no
// pixel). That spares the queries, and their waits, where chunks lie side by side, as in a
// single layer seen from the front.

#include "BoxChunks.h"
#include "ShaderProgram.h"

#include <functional>
#include <vector>

namespace Tesserin::Gl {

class HiddenChunks {
public:
    // Builds the program for the bounds; false (nothing to free) where the driver refuses it.
    bool create();
    void release();

    // Draws `chunks` (nearest first) through `drawChunks`, a round at a time, leaving out
    // the hidden ones where `cull` (else every chunk, in the same rounds). `clipFromWorld` is
    // projection times modelview, column-major. `drawnBefore`: the frame drew something
    // before these chunks. Returns how many boxes it left out.
    std::size_t draw(const std::vector<ChunkPart>& chunks, const float clipFromWorld[16], bool cull,
                     bool drawnBefore,
                     const std::function<void(const std::vector<ChunkPart>&)>& drawChunks);

    // The chunks of the first round: the nearest, drawn without a test.
    static std::size_t firstRound(std::size_t chunkCount);

    // How many chunks the last draw tested in a query.
    std::size_t chunksQueried() const { return queried; }

private:
    // Which of chunks[from, to) may show: each testable chunk's bounds in a query, but for
    // those `known` to show already.
    std::vector<bool> mayShow(const std::vector<ChunkPart>& chunks, std::size_t from,
                              std::size_t to, const float clipFromWorld[16],
                              const std::vector<bool>& known);

    ShaderProgram program;
    int clipFromWorldLocation = -1;
    unsigned int corners = 0; // the triangles of the bounds tested in a round
    std::vector<unsigned int> queries;
    std::size_t queried = 0;
};

} // namespace Tesserin::Gl
