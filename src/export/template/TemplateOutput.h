#pragma once
// TemplateOutput: where the text of a template export goes, as UTF-8 bytes. Either it is
// collected in memory, or it is written to a device in large slices as it is produced, so
// that an export of any size needs only the slice in memory.

#include "base/exceptions/Exception.h"

#include <QByteArray>

#include <memory>

class QIODevice;

namespace Tesserin::Export::Template {

// The output device refused the text; the message is the device's error text.
class OutputError : public Tesserin::Base::Exceptions::Exception {
public:
    using Exception::Exception;
};

class TemplateOutput {
public:
    // Without a device (the default) the text is collected in memory.
    void setDevice(QIODevice* device) { target = device; }
    bool streams() const { return target != nullptr; }

    // At least `bytes` writable bytes at the end of the text; say with advance() where the
    // written text ends. May write earlier text to the device first.
    char* room(qsizetype bytes) {
        if (used + bytes > capacity)
            makeRoom(bytes);
        return buffer.get() + used;
    }
    void advance(const char* end) { used = end - buffer.get(); }
    void append(const QByteArray& text) {
        char* at = room(text.size());
        std::copy(text.constBegin(), text.constEnd(), at);
        advance(at + text.size());
    }

    // Bytes held in memory: all of the text without a device, the unwritten rest with one.
    qsizetype pending() const { return used; }
    // Writes the bytes held to the device (throws OutputError when it fails); without a
    // device it does nothing.
    void flush();
    // The text collected in memory.
    QByteArray collected() const { return QByteArray(buffer.get(), used); }

private:
    void makeRoom(qsizetype bytes);

    // With a device, text is written once this much has gathered.
    static constexpr qsizetype sliceSize = qsizetype(1) << 20;

    QIODevice* target = nullptr;
    std::unique_ptr<char[]> buffer;
    qsizetype used = 0;
    qsizetype capacity = 0;
};

} // namespace Tesserin::Export::Template
