#pragma once
// The scene as per-instance records for OpenGL 3.3: each kind's records go to the GL as they
// are (the scene's own record layout, no copy per vertex), and a small vertex shader per kind
// turns an instance into its corners, normals and lit colour, reproducing the fixed-function
// light and material the view always drew with. Opaque boxes with volume draw only the three
// faces they can show, one point each that a geometry shader turns into its faces, reading
// the box's record from a buffer texture (no instancing and no vertex attributes: the
// software driver pays per instance and per attribute). Where the driver has GLSL 4.00, the
// chunks of those boxes that all look smaller than a few pixels are drawn as points instead,
// each point covering the samples of the facing faces of one box, or of two or four
// consecutive boxes where their union still looks that small. One draw call per run
// of a kind, in build order; within a run of those boxes, their chunks nearest first, the
// ones hidden behind nearer chunks left out.

#include "BoxChunks.h"
#include "HiddenChunks.h"
#include "SceneBatches.h"
#include "ShaderProgram.h"

#include <array>
#include <vector>

namespace Tesserin::Gl {

class InstancedBatches : public SceneBatches {
public:
    // Compiles the programs; false (with everything freed) where the driver refuses them.
    bool create();
    void upload(const Tesserin::Scene::Scene& scene) override;
    void draw(const Tesserin::Scene::Camera& camera) override;
    void release() override;
    void setPointPixels(double pixels) override { pointPixels = pixels; }
    std::size_t pointsDrawn() const override { return framePointCount; }
    void setMostBoxesPerPoint(int boxes) override { mostBoxesPerPointAsked = boxes; }
    std::size_t boxPointsSent() const override { return framePointsSent; }
    void setHiddenChunksCulled(bool cull) override { cullHidden = cull; }
    std::size_t boxesLeftHidden() const override { return frameHiddenCount; }
    std::size_t chunksQueried() const override { return frameChunksQueried; }

private:
    struct Program {
        ShaderProgram shaders;
        int modelView = -1, projection = -1, normalMatrix = -1;
        int clipFromWorld = -1, firstBox = -1;
    };
    static void locateUniforms(Program& p);
    // One batch per kind, and the opaque boxes with volume, which draw only the faces turned
    // to the eye.
    static constexpr int batchCount = Tesserin::Scene::kindCount + 1;
    static bool showsThreeFaces(const Tesserin::Scene::BoxRecord& box);
    // The scene's runs as runs of batches, boxes split by how many faces they draw.
    static std::vector<BatchRun> batchRuns(const Tesserin::Scene::Scene& scene,
                                           const std::vector<bool>& threeFaces);

    void setCamera(const Program& program, const Tesserin::Scene::Camera& camera) const;
    // Points the instance attributes of `batch` at its records from instance `first` on.
    void pointAttributes(int batch, std::size_t first) const;
    void drawSegment(const DrawSegment& segment);
    void drawFacingBoxes(const DrawSegment& segment);
    // The boxes of `chunks` face by face or as points, as each chunk says.
    void drawChunks(const std::vector<ChunkPart>& chunks);
    // The boxes of `chunks` as points, each with as many boxes to a point as it says.
    void drawBoxPoints(const std::vector<ChunkPart>& chunks);
    static void resetAttributes();

    // The program of boxes drawn as points, `boxes` to a point.
    struct PointProgram {
        Program program; // not linked where the driver lacks GLSL 4.00 or room for the boxes
        int boxes = 1;
        int viewportArea = -1, sampleCount = -1, samplePosition = -1;
        // Tells it the frame's viewport and the samples of a pixel of its framebuffer.
        void setViewport(const std::array<int, 4>& viewport) const;
    };
    // Links the point programs the driver can hold, fewest boxes to a point first.
    void linkPointPrograms();
    // The program of `boxes` boxes to a point.
    const PointProgram& pointProgramOf(int boxes) const;
    Program programs[batchCount];
    // 1, 2 and 4 boxes to a point.
    PointProgram pointPrograms[3];
    int mostBoxesPerPoint = 0;      // of the linked point programs
    int mostBoxesPerPointAsked = 4; // by setMostBoxesPerPoint
    double pointPixels = 0;
    unsigned int records[batchCount] = {};
    unsigned int solidIndices = 0; // the two triangles of each quad of a box or mesh
    unsigned int sphereNormals = 0;
    unsigned int boxTexture = 0; // the facing boxes' records, read by number
    int sphereVertices = 0;
    std::vector<DrawSegment> segments;
    BoxChunks facingChunks;    // the facing boxes' chunks, to skip those outside the view
    HiddenChunks hiddenChunks; // and those hidden behind nearer ones
    bool cullHidden = true;
    float frameClipFromWorld[16] = {};
    std::size_t frameHiddenCount = 0;   // boxes the frame left out as hidden
    std::size_t frameChunksQueried = 0; // chunks it tested in a query
    bool frameDrawnBefore = false;      // whether the frame drew anything before the segment
    // The tests for hidden chunks cost a little each frame. Where a frame's tests found none
    // hidden, the next frames draw without them, and every few frames test again (the camera
    // may have moved to where chunks hide); a new scene is tested at once.
    static constexpr int framesBetweenFruitlessTests = 8;
    int framesUntilTest = 0;
    bool frameTestsHidden = false;   // whether this frame tests for hidden chunks
    ChunkView frameView{};           // the frame's, while it draws
    bool framePoints = false;        // whether this frame may draw points
    std::size_t framePointCount = 0; // boxes it drew as points
    std::size_t framePointsSent = 0; // points it drew them as
};

} // namespace Tesserin::Gl
