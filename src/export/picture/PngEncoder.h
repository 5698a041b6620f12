#pragma once
// PNG files of opaque pictures, written here rather than through Qt's writer: each row goes
// through the Paeth filter and bands of rows are deflated with zlib's run-length strategy on
// several threads at once, a few times faster than Qt's writer at its default level for a
// file of about the same size (smaller for most drawings, up to a fifth larger for a
// million-box lattice). The bands are fixed by the picture's height, never by the threads, so
// the same picture always gives the same bytes.

#include <QByteArray>

class QImage;

namespace Tesserin::Export::Picture {

// Whether encodePng writes `image`: an 8-bit RGB picture without an alpha channel or texts of
// its own (Qt's writer keeps those, and deeper, grey or indexed pictures as they are).
bool encodesAsPng(const QImage& image);

// The PNG file of `image` (8-bit RGB, its resolution in a pHYs chunk), deflated on up to
// `threads` threads (at least one; one for some 65,000 pixels at the most). Empty when `image` is
// null, has an alpha channel or texts of its own, or zlib fails.
QByteArray encodePng(const QImage& image, int threads);

} // namespace Tesserin::Export::Picture
