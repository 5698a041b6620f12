// The pictures of the documentation (drawn by the view's code and by the path tracer), and
// the same enlarged to 4000 x 3000, written again as PNG files in memory: our encoder on 1, 4
// and 15 threads, and Qt's writer at its default level, for the time and the file's size.

#include "export/picture/PngEncoder.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace {

QByteArray qtPng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

// `threads` 0: Qt's writer.
void encode(benchmark::State& state, const QImage& image, int threads) {
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray png =
            threads > 0 ? Tesserin::Export::Picture::encodePng(image, threads) : qtPng(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["file_kB"] = double(bytes) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    const QDir images(QStringLiteral(TESSERIN_SOURCE_ROOT "/docs/images"));
    for (const QFileInfo& file : images.entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
        // As drawn: without the texts the file carries.
        const QImage read = QImage(file.filePath()).convertToFormat(QImage::Format_RGBX8888);
        const QImage image = QImage(read.constBits(), read.width(), read.height(),
                                    read.bytesPerLine(), read.format())
                                 .copy();
        const QImage large =
            image.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const auto& [size, picture] : {std::pair{"", image}, std::pair{"-4000x3000", large}}) {
            const std::string name = file.baseName().toStdString() + size;
            for (int threads : {0, 1, 4, 15})
                benchmark::RegisterBenchmark(
                    (name + (threads ? "/ours/" + std::to_string(threads) : std::string("/qt")))
                        .c_str(),
                    [picture, threads](benchmark::State& state) {
                        encode(state, picture, threads);
                    })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
