#include "Framebuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tesserin::Gl::Offscreen {

namespace {

// Errors of earlier calls would read as a failure of ours.
void clearErrors() {
    // The cap ends the loop even where glGetError keeps reporting an error, as it can without a
    // current context.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Turns the rows of `pixels` upside down and makes every pixel opaque: the alpha channel
// holds what blending left, not transparency.
void flipOpaque(QImage& pixels) {
    const int width = pixels.width();
    const int height = pixels.height();
    const auto opaque = [width](uchar* line) {
        for (int x = 0; x < width; ++x)
            line[4 * x + 3] = 0xff;
    };
    std::vector<uchar> spare(std::size_t(pixels.bytesPerLine()));
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uchar* upper = pixels.scanLine(top);
        uchar* lower = pixels.scanLine(bottom);
        std::memcpy(spare.data(), upper, spare.size());
        std::memcpy(upper, lower, spare.size());
        std::memcpy(lower, spare.data(), spare.size());
        opaque(upper);
        opaque(lower);
    }
    if (height % 2 == 1)
        opaque(pixels.scanLine(height / 2));
}

} // namespace

Framebuffer::Framebuffer(int width, int height, int samples)
    : width(width), height(height), requestedSamples(samples) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width < 1 || height < 1 || width > largest || height > largest) {
        failure = QStringLiteral("this OpenGL draws pictures of at most %1x%2 pixels")
                      .arg(largest)
                      .arg(largest);
        return;
    }
    GLint mostSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &mostSamples);
    sampleCount = std::clamp(samples, 0, int(mostSamples));
    clearErrors();
    if (!makeTarget(drawTarget, drawBuffers, sampleCount)) {
        failure =
            QStringLiteral("OpenGL could not make a %1x%2 framebuffer").arg(width).arg(height);
        return;
    }
    if (sampleCount > 0 && !makeTarget(resolveTarget, resolveBuffers, 0)) {
        failure =
            QStringLiteral("OpenGL could not make a %1x%2 framebuffer").arg(width).arg(height);
        return;
    }
    valid = true;
    bind();
}

bool Framebuffer::fits(int otherWidth, int otherHeight, int samples) const {
    return valid && otherWidth == width && otherHeight == height && samples == requestedSamples;
}

void Framebuffer::bind() {
    // A kept target serves picture after picture: an error left from an earlier one must not
    // fail this one's read.
    clearErrors();
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    glViewport(0, 0, width, height);
}

Framebuffer::~Framebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    release(drawTarget, drawBuffers);
    release(resolveTarget, resolveBuffers);
}

// The new names go straight into the caller's members, so a target that fails part way can still
// be released.
bool Framebuffer::makeTarget(unsigned& framebuffer, unsigned (&buffers)[2], int samples) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(2, buffers);
    const GLenum formats[2] = {GL_RGBA8, GL_DEPTH_COMPONENT24};
    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    for (int i = 0; i < 2; ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[i]);
        // Colour and depth get the same sample count, which a complete framebuffer requires. A
        // count of 0 gives ordinary single-sampled storage.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, formats[i], width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachments[i], GL_RENDERBUFFER, buffers[i]);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // An allocation the GL refused shows as an error here, not as an incomplete target.
    const bool made = glGetError() == GL_NO_ERROR &&
                      glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return made;
}

void Framebuffer::release(unsigned& framebuffer, unsigned (&buffers)[2]) {
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    if (buffers[0] || buffers[1])
        glDeleteRenderbuffers(2, buffers);
    framebuffer = 0;
    buffers[0] = buffers[1] = 0;
}

QImage Framebuffer::read() {
    if (!valid)
        return QImage();
    unsigned source = drawTarget;
    if (sampleCount > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawTarget);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveTarget);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        source = resolveTarget;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    QImage pixels(width, height, QImage::Format_RGBA8888);
    if (pixels.isNull())
        return QImage();
    // One read of the whole picture, bottom row first as the GL keeps it; the rows are then
    // turned top first in place, with the alpha set on the way.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.bits());
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    if (glGetError() != GL_NO_ERROR)
        return QImage();
    flipOpaque(pixels);
    pixels.reinterpretAsFormat(QImage::Format_RGBX8888);
    return pixels;
}

} // namespace Tesserin::Gl::Offscreen
