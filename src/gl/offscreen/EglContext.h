#pragma once
// EglContext: an OpenGL context with no window and no display server, made through EGL on
// Mesa's surfaceless platform. Desktop GL in the compatibility profile, so the fixed-function
// drawing of the view works in it; on a machine with a GPU driver it runs on the GPU, else on
// Mesa's software renderer.

#include <QString>

#include <memory>

namespace Tesserin::Gl::Offscreen {

class EglContext {
public:
    // A current context, or null with `error` naming what is missing (the EGL platform, the
    // desktop GL API, a compatibility-profile context).
    static std::unique_ptr<EglContext> create(QString& error);
    ~EglContext();

    // Sizes the software renderer's thread pools for `contexts` contexts drawing at once (the
    // cores shared out among them; none when each gets one core or less), unless the user
    // chose a size. Only effective before the first context is made.
    static void shareSoftwareThreads(int contexts);

    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // The GL_RENDERER text, for the log.
    QString rendererName() const;

private:
    EglContext() = default;

    void* display = nullptr; // EGLDisplay
    void* context = nullptr; // EGLContext
};

} // namespace Tesserin::Gl::Offscreen
