#pragma once
// Framebuffer: an offscreen colour and depth target in the current GL context, optionally
// multisampled, and its read back as an image. The context must stay current while it lives.
// One target serves any number of pictures of its size: each drawing clears it first.

#include <QImage>
#include <QString>

namespace Tesserin::Gl::Offscreen {

class Framebuffer {
public:
    // Makes the target and binds it for drawing; `samples` 0 draws without multisampling and
    // larger counts are lowered to what the GL offers. On failure isValid() is false and
    // error() says why.
    Framebuffer(int width, int height, int samples);
    ~Framebuffer();

    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    bool isValid() const { return valid; }
    const QString& error() const { return failure; }
    int samples() const { return sampleCount; }
    // Whether this target is what Framebuffer(width, height, samples) would make.
    bool fits(int width, int height, int samples) const;
    // Binds the target for drawing again (reading leaves it bound too).
    void bind();

    // What was drawn, top row first, without alpha; a null image on a GL error.
    QImage read();

private:
    bool makeTarget(unsigned& framebuffer, unsigned (&buffers)[2], int samples);
    void release(unsigned& framebuffer, unsigned (&buffers)[2]);

    int width;
    int height;
    int requestedSamples;
    int sampleCount = 0;
    bool valid = false;
    QString failure;
    unsigned drawTarget = 0;
    unsigned drawBuffers[2] = {0, 0};
    // Single-sampled copy the multisampled target resolves into before reading.
    unsigned resolveTarget = 0;
    unsigned resolveBuffers[2] = {0, 0};
};

} // namespace Tesserin::Gl::Offscreen
