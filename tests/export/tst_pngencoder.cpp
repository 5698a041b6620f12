// Opaque pictures written as PNG files by our own encoder: decoded back (by Qt's libpng,
// which checks every CRC and the zlib checksum) to the very pixels, with the same bytes on
// any number of threads; pictures with transparency are left to Qt's writer.

#include "export/picture/PictureMetadata.h"
#include "export/picture/PngEncoder.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

using namespace Tesserin::Export::Picture;

namespace {

// Noise where a band boundary falls, flat colour and a gradient elsewhere: every filter case
// and both runs and literals for the compressor.
QImage testPicture(int width, int height, QImage::Format format, bool allNoise = false) {
    QImage image(width, height, format);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool noisy = allNoise || (y % 64) < 2 || x < 3;
            const QRgb colour = noisy ? QRgb(random.generate() | 0xff000000u)
                                      : qRgb((x * 7) & 0xff, (y * 3) & 0xff, 200);
            image.setPixel(x, y, colour);
        }
    return image;
}

QImage decoded(const QByteArray& png) {
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

} // namespace

class TestPngEncoder : public QObject {
    Q_OBJECT
private slots:
    void decodesToTheSamePixelsOnAnyThreads_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("allNoise");
        QTest::newRow("one pixel") << 1 << 1 << int(QImage::Format_RGB32) << false;
        QTest::newRow("one column, bands and a part")
            << 1 << 130 << int(QImage::Format_RGB32) << false;
        QTest::newRow("one band less a row") << 37 << 63 << int(QImage::Format_RGBX8888) << false;
        QTest::newRow("exactly two bands") << 50 << 128 << int(QImage::Format_RGBX8888) << false;
        QTest::newRow("a row past a band") << 81 << 65 << int(QImage::Format_RGB888) << false;
        QTest::newRow("picture size") << 800 << 600 << int(QImage::Format_RGBX8888) << false;
        QTest::newRow("large enough for threads")
            << 1500 << 1430 << int(QImage::Format_RGBX8888) << false;
        // Past a megabyte deflated: the data is split into several chunks.
        QTest::newRow("noise, several data chunks")
            << 700 << 600 << int(QImage::Format_RGBX8888) << true;
    }
    void decodesToTheSamePixelsOnAnyThreads() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, format);
        QFETCH(bool, allNoise);
        const QImage image = testPicture(width, height, QImage::Format(format), allNoise);
        const QByteArray one = encodePng(image, 1);
        QVERIFY(!one.isEmpty());
        QVERIFY(!allNoise || one.count("IDAT") > 1);
        const QImage back = decoded(one);
        QCOMPARE(back.size(), image.size());
        QVERIFY(!back.hasAlphaChannel());
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32),
                 image.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(encodePng(image, 8), one);
        QCOMPARE(encodePng(image, 1000), one);
    }

    void keepsTheResolution() {
        QImage image = testPicture(20, 10, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(1890);
        const QImage back = decoded(encodePng(image, 2));
        QCOMPARE(back.dotsPerMeterX(), 3780);
        QCOMPARE(back.dotsPerMeterY(), 1890);
    }

    // Transparency and texts of the image are Qt's writer's to keep; so is a null image.
    void leavesTransparencyToQt() {
        QImage translucent(4, 4, QImage::Format_ARGB32);
        translucent.fill(qRgba(10, 20, 30, 40));
        QVERIFY(!encodesAsPng(translucent));
        QVERIFY(encodePng(translucent, 1).isEmpty());
        QVERIFY(encodePng(QImage(), 1).isEmpty());

        QByteArray file;
        QString error;
        QVERIFY(encodePicture(translucent, "png", "box\n", 3, file, error));
        const QImage back = decoded(file);
        QVERIFY(back.hasAlphaChannel());
        QCOMPARE(qAlpha(back.pixel(1, 1)), 40);

        // Deeper pictures keep their sixteen bits through Qt's writer.
        QImage deep(4, 4, QImage::Format_RGBX64);
        deep.fill(QColor::fromRgba64(1000, 2000, 3000));
        QVERIFY(!encodesAsPng(deep));
        QVERIFY(encodePicture(deep, "png", "box\n", 3, file, error));
        QCOMPARE(decoded(file).pixelColor(1, 1).rgba64().red(), quint16(1000));
    }

    // What the program writes: the opaque picture with its texts, readable by the reader.
    void opaquePicturesCarryTheirTexts() {
        const QImage image = testPicture(120, 90, QImage::Format_RGBX8888);
        QByteArray file;
        QString error;
        QVERIFY(encodePicture(image, "png", "{ x 1 } box\n", 5, file, error));
        QCOMPARE(decoded(file).convertToFormat(QImage::Format_RGB32),
                 image.convertToFormat(QImage::Format_RGB32));
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        PictureSource source;
        QVERIFY2(readSource(buffer, source, error), qPrintable(error));
        QCOMPARE(source.script, QStringLiteral("{ x 1 } box\n"));
        QCOMPARE(source.seed, std::optional<int>(5));
    }
};

QTEST_GUILESS_MAIN(TestPngEncoder)
#include "tst_pngencoder.moc"
