#pragma once
// RedrawSchedule: when a view repaints. A request owes one repaint, which the view's timer
// serves unless the full picture it would paint is the one already on screen; the fast
// preview is painted for every request, and a change between the preview and the full
// picture paints unasked. Each view has its own schedule: with two views, each serves only
// its own requests and gets its own first tick. No widget and no GL here.

#include "scene/Camera.h"

#include <QRgb>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Tesserin::Gui {

class RedrawSchedule {
public:
    // What a frame shows; a full frame equal to the last one painted is not painted again.
    struct Frame {
        Tesserin::Scene::Camera camera;
        QRgb background = 0;
        std::uint64_t sceneGeneration = 0;
        std::size_t primitives = 0;
        bool operator==(const Frame& o) const {
            return camera == o.camera && background == o.background &&
                   sceneGeneration == o.sceneGeneration && primitives == o.primitives;
        }
    };

    // A repaint is owed from now on.
    void request() { pending = requiredRedraws; }
    // The repaints still owed.
    int pendingRedraws() const { return pending; }

    // True on the view's first timer tick only.
    bool takeFirstTick();
    // On a timer tick: whether to paint now, `preview` telling whether the preview is wanted
    // rather than the full picture. A change between the two paints unasked, whatever frame
    // was in flight when it came (Alt pressed or released during a paint). A request that
    // would paint `current` in full while it is already on screen is dropped unpainted; the
    // preview always paints.
    bool due(const Frame& current, bool preview);
    // Whether the last paint drew the preview.
    bool showsPreview() const { return previewShown; }

    // A paint begins: it serves one owed repaint.
    void paintStarted();
    // The paint drew `frame` in full.
    void fullFramePainted(const Frame& frame) {
        lastFullFrame = frame;
        previewShown = false;
    }
    // The paint drew the preview.
    void previewPainted() {
        lastFullFrame.reset();
        previewShown = true;
    }

private:
    static constexpr int requiredRedraws = 1;
    int pending = 0;
    bool firstTick = true;
    // The last full picture painted, if it is still on screen.
    std::optional<Frame> lastFullFrame;
    bool previewShown = false;
};

} // namespace Tesserin::Gui
