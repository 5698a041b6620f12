// tesserin-cli: builds Vornic scripts without a window. QCoreApplication, not
// QGuiApplication, so that it runs on machines without a display.

#include "CommandLine.h"
#include "HugePageStart.h"
#include "StandardStreams.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // Before the descriptors are held: a new start must find closed ones still closed.
    Tesserin::Cli::restartWithHugePageAllocations(argv);
    Tesserin::Cli::StandardStreams::holdClosedDescriptors();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tesserin-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSERIN_VERSION));
    return Tesserin::Cli::runCommandLine(QCoreApplication::arguments());
}
