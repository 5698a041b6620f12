#include "PngEncoder.h"

#include "PngText.h"

#include <zlib.h>

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace Tesserin::Export::Picture {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr int bytesPerPixel = 3;
// Rows deflated as one piece: large enough that the pieces cost no compression worth
// speaking of, small enough that an 800 x 600 picture keeps ten threads busy.
constexpr int rowsPerBand = 64;
constexpr int paethFilter = 4;
// A thread is worth starting for some 65,000 pixels: a noisy traced picture of 640 x 480 takes
// 15-20 ms to deflate on one thread, and a thread that starts late costs little, since the
// calling thread goes on taking the bands that no thread has taken yet.
constexpr qint64 pixelsPerThread = 1 << 16;

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

uchar paeth(int left, int above, int aboveLeft) {
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft)
        return uchar(left);
    return uchar(toAbove <= toAboveLeft ? above : aboveLeft);
}

// Rows [first, end) of the RGB888 `image` as the PNG stores them: each its filter type, then
// the Paeth differences against the row above (none above the first row of the picture).
std::vector<uchar> filterRows(const QImage& image, int first, int end) {
    const int rowBytes = image.width() * bytesPerPixel;
    std::vector<uchar> filtered(std::size_t(end - first) * std::size_t(rowBytes + 1));
    const std::vector<uchar> noRow(std::size_t(rowBytes), 0);
    uchar* out = filtered.data();
    for (int y = first; y < end; ++y) {
        const uchar* row = image.constScanLine(y);
        const uchar* above = y > 0 ? image.constScanLine(y - 1) : noRow.data();
        *out++ = paethFilter;
        for (int i = 0; i < bytesPerPixel; ++i)
            *out++ = uchar(row[i] - paeth(0, above[i], 0));
        for (int i = bytesPerPixel; i < rowBytes; ++i)
            *out++ =
                uchar(row[i] - paeth(row[i - bytesPerPixel], above[i], above[i - bytesPerPixel]));
    }
    return filtered;
}

// One band of the image data, deflated as raw blocks that end on a byte boundary, so that the
// bands follow each other in one zlib stream; the last band ends the stream.
struct Band {
    QByteArray deflated;
    uLong adler = 0;
    uLong length = 0;
    bool made = false;
};

void deflateBand(const QImage& image, int first, int end, bool last, Band& band) {
    std::vector<uchar> filtered = filterRows(image, first, end);
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK)
        return;
    stream.next_in = filtered.data();
    stream.avail_in = uInt(filtered.size());
    // The bound holds for one call that finishes; a flush adds a few bytes.
    try {
        band.deflated.resize(qsizetype(deflateBound(&stream, uLong(filtered.size())) + 64));
    } catch (...) {
        deflateEnd(&stream);
        throw;
    }
    stream.next_out = reinterpret_cast<Bytef*>(band.deflated.data());
    stream.avail_out = uInt(band.deflated.size());
    const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_out > 0;
    band.deflated.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (!done || stream.avail_in != 0)
        return;
    band.adler = adler32(adler32(0L, Z_NULL, 0), filtered.data(), uInt(filtered.size()));
    band.length = uLong(filtered.size());
    band.made = true;
}

// Deflates every band, on the calling thread and up to `threads` - 1 more.
void deflateBands(const QImage& image, std::vector<Band>& bands, int threads) {
    std::atomic<int> next{0};
    const int count = int(bands.size());
    auto work = [&] {
        for (int band = next++; band < count; band = next++) {
            try {
                const int first = band * rowsPerBand;
                deflateBand(image, first, std::min(first + rowsPerBand, image.height()),
                            band == count - 1, bands[std::size_t(band)]);
            } catch (const std::exception&) {
                // out of memory: the band stays unmade, and the picture with it
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(std::size_t(std::max(0, std::min(threads, count) - 1)));
        for (int i = 1; i < std::min(threads, count); ++i)
            helpers.emplace_back(work);
    } catch (const std::exception&) {
        // no more threads or no memory for them: those made and this one do the rest
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

bool encodesAsPng(const QImage& image) {
    const QPixelFormat format = image.pixelFormat();
    return !image.isNull() && !image.hasAlphaChannel() && image.textKeys().isEmpty() &&
           format.colorModel() == QPixelFormat::RGB && format.bitsPerPixel() <= 32 &&
           format.typeInterpretation() != QPixelFormat::FloatingPoint;
}

QByteArray encodePng(const QImage& image, int threads) {
    if (!encodesAsPng(image))
        return QByteArray();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return QByteArray();
    std::vector<Band> bands(std::size_t((rgb.height() + rowsPerBand - 1) / rowsPerBand));
    const qint64 worthwhile = 1 + qint64(rgb.width()) * rgb.height() / pixelsPerThread;
    deflateBands(rgb, bands, int(std::clamp<qint64>(worthwhile, 1, std::max(1, threads))));

    QByteArray data("\x78\x9c", 2); // zlib's header: deflate, 32 KiB window
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Band& band : bands) {
        if (!band.made)
            return QByteArray();
        data += band.deflated;
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
    }
    data += bigEndian(quint32(adler));

    QByteArray header = bigEndian(quint32(rgb.width())) + bigEndian(quint32(rgb.height()));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no interlace
    QByteArray png(signature, 8);
    png += PngText::chunk("IHDR", header);
    if (rgb.dotsPerMeterX() > 0 || rgb.dotsPerMeterY() > 0)
        png += PngText::chunk("pHYs", bigEndian(quint32(rgb.dotsPerMeterX())) +
                                          bigEndian(quint32(rgb.dotsPerMeterY())) +
                                          QByteArray(1, '\1')); // per metre
    // In slices, as other writers do, so that no chunk nears the format's 2 GiB limit.
    constexpr qsizetype slice = 1 << 20;
    for (qsizetype at = 0; at < data.size(); at += slice)
        png += PngText::chunk("IDAT", data.mid(at, slice));
    png += PngText::chunk("IEND", QByteArray());
    return png;
}

} // namespace Tesserin::Export::Picture
