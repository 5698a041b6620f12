#include "EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <QByteArray>
#include <QThread>
#include <QtGlobal>

#include <cstring>
#include <mutex>

namespace Tesserin::Gl::Offscreen {

namespace {

// Matches whole names in a space-separated list. Looking for "EGL_A" in "EGL_A_B EGL_A", the first
// hit is followed by an underscore and is passed over, while the second ends the list and counts.
// A null list, which EGL returns when the query fails, holds no extension.
bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = list; (at = std::strstr(at, name)); at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// eglGetError reports on the latest EGL call in this thread and resets the code, so this has to
// run before any other EGL call. The code 12289 is written as 0x3001.
QString eglErrorText() {
    return QStringLiteral("EGL error 0x%1").arg(eglGetError(), 4, 16, QLatin1Char('0'));
}

EGLDisplay surfacelessDisplay(QString& error) {
    // Asking without a display returns the extensions of the EGL library itself, which can be
    // checked before a display exists.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = QStringLiteral("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless; "
                               "install Mesa's EGL driver, libegl-mesa0)");
        return EGL_NO_DISPLAY;
    }
    // eglGetPlatformDisplay is EGL 1.5; the EXT form also serves older libraries.
    auto platformDisplayExt = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!platformDisplayExt) {
        error = QStringLiteral("EGL lacks eglGetPlatformDisplayEXT");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display =
        platformDisplayExt(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        error = QStringLiteral("no EGL surfaceless display (%1)").arg(eglErrorText());
    return display;
}

// The surfaceless display is one for the whole process: contexts on several threads share
// it, and terminating it would end every one of them. It is therefore initialised by the
// first context and terminated when the last one ends.
std::mutex displayMutex;
int displayUsers = 0;

bool takeDisplay(EGLDisplay display, QString& error) {
    const std::lock_guard lock(displayMutex);
    if (displayUsers == 0) {
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            error = QStringLiteral("EGL could not be initialised on the surfaceless platform (%1)")
                        .arg(eglErrorText());
            return false;
        }
    }
    ++displayUsers;
    return true;
}

void releaseDisplay(EGLDisplay display) {
    const std::lock_guard lock(displayMutex);
    if (--displayUsers == 0)
        eglTerminate(display);
}

} // namespace

void EglContext::shareSoftwareThreads(int contexts) {
    // Mesa's software renderer gives every context a pool of rasteriser threads, as many as
    // there are cores, read when the display is initialised. Several contexts drawing at once
    // would then run cores × contexts threads that only wait for each other.
    if (contexts <= 1 || qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        return;
    const std::lock_guard lock(displayMutex);
    if (displayUsers > 0)
        return; // too late: the pools are made
    // A share of one core gets no rasteriser thread at all: the drawing thread then
    // rasterises itself, instead of binning the whole scene for a helper that only takes
    // the same core in turns (and holding the binned triangles meanwhile: a million boxes
    // peak at some 600 MB with one rasteriser thread, 290 MB with none).
    const int each = QThread::idealThreadCount() / contexts;
    qputenv("LP_NUM_THREADS", QByteArray::number(each >= 2 ? each : 0));
}

std::unique_ptr<EglContext> EglContext::create(QString& error) {
    EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    if (!takeDisplay(display, error))
        return nullptr;
    std::unique_ptr<EglContext> made(new EglContext);
    made->display = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = QStringLiteral("EGL offers no desktop OpenGL (%1)").arg(eglErrorText());
        return nullptr;
    }
    const bool surfaceless =
        hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    if (!surfaceless) {
        error = QStringLiteral("EGL cannot make a context current without a surface "
                               "(EGL_KHR_surfaceless_context)");
        return nullptr;
    }
    // No config is needed: the context draws only into framebuffer objects.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    const bool configless =
        hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context");
    if (!configless) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(display, wanted, &config, 1, &found) || found < 1) {
            error = QStringLiteral("EGL has no configuration for desktop OpenGL");
            return nullptr;
        }
    }
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    made->context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (made->context == EGL_NO_CONTEXT) {
        made->context = nullptr;
        error = QStringLiteral("EGL could not make a compatibility-profile OpenGL context (%1)")
                    .arg(eglErrorText());
        return nullptr;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, made->context)) {
        error = QStringLiteral("EGL could not make the OpenGL context current (%1)")
                    .arg(eglErrorText());
        return nullptr;
    }
    if (!glGetString(GL_VERSION)) {
        error = QStringLiteral("the OpenGL context answers no version");
        return nullptr;
    }
    return made;
}

EglContext::~EglContext() {
    if (!display)
        return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context)
        eglDestroyContext(display, context);
    releaseDisplay(display);
}

// Asks whichever context is current, and gives an empty text when there is none.
QString EglContext::rendererName() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
}

} // namespace Tesserin::Gl::Offscreen
