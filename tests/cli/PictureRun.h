#pragma once
// Runs tesserin-cli the way a machine without a display would: no X or Wayland display and
// no Qt platform in its environment. Shared by the picture tests.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct PictureRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline QProcessEnvironment environmentWithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

inline PictureRun runWithoutDisplay(const QStringList& arguments,
                                    const QByteArray& input = QByteArray(),
                                    QProcessEnvironment environment = environmentWithoutDisplay()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSERIN_CLI), arguments);
    if (!process.waitForStarted())
        qFatal("tesserin-cli did not start");
    process.write(input);
    process.closeWriteChannel();
    // Only catches a hang; a picture takes well under a second.
    if (!process.waitForFinished(120000))
        process.kill();
    PictureRun r;
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// Pixels that differ from the top left corner's colour (the background) by more than a
// little in some channel.
inline int pixelsOffBackground(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(background)) > 8 || qAbs(qGreen(p) - qGreen(background)) > 8 ||
                qAbs(qBlue(p) - qBlue(background)) > 8)
                ++n;
        }
    return n;
}
