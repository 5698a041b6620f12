#pragma once
// The options of the path tracer's final pictures (--renderer trace): how long to trace,
// on how many threads, and the light and material of the picture.

#include "trace/TraceSettings.h"

#include <QString>

class QCommandLineParser;
class QSize;

namespace Tesserin::Cli {

struct TraceOptions {
    bool enabled = false; // --renderer trace
    int samples = 64;     // a pixel, or at most that with a time
    double seconds = 0.0; // 0 for no time limit
    Trace::TraceSettings settings;
};

// Adds the renderer and tracer options to `parser`, before it parses.
void addTraceOptions(QCommandLineParser& parser);

// Whether the parsed options choose the path tracer.
bool tracerChosen(const QCommandLineParser& parser);

// Reads them after parsing, for a picture output of `size` when `picture` is set. Returns
// the usage error, or an empty text when they are sound.
QString readTraceOptions(const QCommandLineParser& parser, bool picture, const QSize& size,
                         TraceOptions& options);

} // namespace Tesserin::Cli
