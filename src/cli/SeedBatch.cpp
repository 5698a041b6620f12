#include "SeedBatch.h"

#include "Progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Tesserin::Cli {

namespace {

// The command of one seed: the same picture options, that seed and its file name.
QStringList seedArguments(const PictureJob& job, int seed) {
    const PictureOptions& p = job.picture;
    QStringList arguments = {
        QStringLiteral("--quiet"),
        QStringLiteral("--format"),
        p.format,
        QStringLiteral("--size"),
        QStringLiteral("%1x%2").arg(p.size.width()).arg(p.size.height()),
        QStringLiteral("--samples"),
        QString::number(p.samples),
        QStringLiteral("--camera"),
        p.camera == CameraMode::Fit ? QStringLiteral("fit") : QStringLiteral("script"),
    };
    if (p.view)
        arguments << QStringLiteral("--view") << p.viewName;
    arguments << QStringLiteral("--seed") << QString::number(seed) << QStringLiteral("--output")
              << p.outputNames.name(seed) << QStringLiteral("--") << job.scriptFile;
    return arguments;
}

} // namespace

int renderSeedRange(const PictureJob& job) {
    const PictureOptions& p = job.picture;
    const int total = p.lastSeed - p.firstSeed + 1;
    const int jobs = std::min(total, p.jobs > 0 ? p.jobs : QThread::idealThreadCount());
    const bool fromStdin = job.scriptFile == QLatin1String("-");
    const QByteArray scriptBytes = fromStdin ? job.scriptText.toUtf8() : QByteArray();

    Progress progress(total, job.quiet);
    QEventLoop loop;
    std::vector<std::unique_ptr<QProcess>> running;
    qint64 next = p.firstSeed;
    int worst = 0;

    std::function<void()> startMore;
    auto forget = [&](QProcess* process, int status) {
        worst = std::max(worst, status);
        auto it = std::find_if(running.begin(), running.end(),
                               [process](const auto& r) { return r.get() == process; });
        if (it != running.end()) {
            it->release()->deleteLater();
            running.erase(it);
        }
        startMore();
        if (running.empty())
            loop.quit();
    };
    startMore = [&] {
        while (worst == 0 && next <= p.lastSeed && int(running.size()) < jobs) {
            running.push_back(std::make_unique<QProcess>());
            QProcess* process = running.back().get();
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            QObject::connect(process, &QProcess::finished, &loop,
                             [&, process](int code, QProcess::ExitStatus status) {
                                 progress.advance();
                                 forget(process, status == QProcess::NormalExit ? code : 2);
                             });
            QObject::connect(
                process, &QProcess::errorOccurred, &loop,
                [&, process](QProcess::ProcessError error) {
                    if (error == QProcess::FailedToStart)
                        forget(process, 2);
                },
                // start() may report this before it returns.
                Qt::QueuedConnection);
            process->start(QCoreApplication::applicationFilePath(),
                           seedArguments(job, int(next++)));
            if (fromStdin) {
                process->write(scriptBytes);
                process->closeWriteChannel();
            }
        }
    };
    startMore();
    if (!running.empty())
        loop.exec();
    return worst;
}

} // namespace Tesserin::Cli
