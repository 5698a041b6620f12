// The recovery file of unsaved tabs, which the window writes on the GUI thread every few
// seconds after an edit: one tab of N bytes of script, changed before each write ("changed"),
// and the same tab unchanged ("unchanged"), where the store sees from the digest that the file
// already holds it (the window does not even ask the store when no edit came).

#include "gui/window/RecoveryStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Tesserin::Gui;

namespace {

Session oneTab(qsizetype bytes) {
    QString text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += QStringLiteral("rule tree { { y 1 rz 8 s 0.9 } tree box }\n");
    text.truncate(bytes);
    return Session{{SessionTab{"/home/user/tree.vn", true, text}}, 0};
}

void write(benchmark::State& state, bool changed) {
    RecoveryStore store;
    Session session = oneTab(qsizetype(state.range(0)));
    QString error;
    int edit = 0;
    for (auto _ : state) {
        if (changed)
            (*session.tabs[0].unsavedText)[0] = QChar(u'a' + (edit++ % 26));
        if (!store.keep(session, error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void changed(benchmark::State& state) {
    write(state, true);
}

void unchanged(benchmark::State& state) {
    write(state, false);
}

} // namespace

BENCHMARK(changed)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(unchanged)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The files go to a folder of the run's own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication::setOrganizationName("Quorvane Software");
    QCoreApplication::setApplicationName("Tesserin");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
