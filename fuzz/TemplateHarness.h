#pragma once
// The template renderer as the template fuzz targets run it: the bytes are written to a
// file, read as a render template and filled with every primitive kind, plain and with a
// class. A template that is refused or lacks a primitive must end in a warning or an
// Exception, never a crash or a hang.

#include "FuzzSupport.h"

#include "base/exceptions/Exception.h"

#include "export/template/TemplateExporter.h"

#include <QTemporaryFile>

namespace FuzzTemplate {

inline void fillTemplate(const char* data, size_t size) {
    using namespace Tesserin::Engine;
    using Tesserin::Export::Template::TemplateExporter;
    static QTemporaryFile* file = [] {
        auto* f = new QTemporaryFile;
        f->open();
        return f;
    }();
    file->resize(0);
    file->seek(0);
    file->write(data, qint64(size));
    file->flush();

    TemplateExporter renderer(file->fileName());
    const QString classes[] = {QString(), QStringLiteral("a")};
    for (const QString& cls : classes) {
        try {
            renderer.begin();
        } catch (const Tesserin::Base::Exceptions::Exception&) {
        }
        renderer.setColor({0.5f, 0.25f, 1.0f});
        renderer.setAlpha(0.3);
        const Tesserin::Base::Math::Float3 o(1, 2, 3), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        auto attempt = [](auto&& draw) {
            try {
                draw();
            } catch (const Tesserin::Base::Exceptions::Exception&) {
            }
        };
        attempt([&] { renderer.drawBox(o, x, y, z, cls); });
        attempt([&] { renderer.drawGrid(o, x, y, z, cls); });
        attempt([&] { renderer.drawLine(o, x, cls); });
        attempt([&] { renderer.drawDot(o, cls); });
        attempt([&] { renderer.drawSphere(o, 0.5f, cls); });
        attempt([&] { renderer.drawMesh(o, x, y, z, x, y, cls); });
        attempt([&] { renderer.end(); });
    }
    (void)renderer.output();
}

} // namespace FuzzTemplate
