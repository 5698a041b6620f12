// View → Seed gallery under a display: the page of thumbnails with their seeds and object
// counts, a click adopting a seed, stopping when the script changes, closing without touching
// full screen, failing and limit-hitting seeds, and saving the page.

#include "engine/build/ObjectCounter.h"
#include "engine/build/ScriptBuild.h"
#include "export/picture/PictureMetadata.h"
#include "export/picture/PngText.h"
#include "gui/gallery/SeedGallery.h"
#include "gui/gallery/ThumbnailCell.h"
#include "gui/gallery/ThumbnailJob.h"
#include "gui/view/EngineWidget.h"
#include "gui/window/MainWindow.h"

#include "WindowTestKit.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

using namespace Tesserin::Gui;
using Tesserin::Gui::Thumbnail;

namespace {

// A chain of boxes whose length is a matter of chance: every seed has its own count.
const QString randomChain = "set maxdepth 40\nr\n"
                            "rule r w 3 { box { x 1 } r }\nrule r w 1 { sphere }\n";
// Grows until the object limit stops it.
const QString unbounded = "set maxobjects 50\nr\nrule r { box { x 1 } r { y 1 } r }\n";
// Builds for a long time each seed, so that a change comes while they run.
const QString slowScript = "set maxobjects 2000000\nset maxdepth 2000\nr\n"
                           "rule r { { x 1 } r { y 1 } r }\n";

qint64 objectsOf(const QString& script, int seed) {
    Tesserin::Engine::ObjectCounter counter;
    Tesserin::Engine::ScriptBuildRequest request;
    request.script = script;
    request.seed = seed;
    return Tesserin::Engine::buildScript(request, counter).objectCount;
}

} // namespace

class TestSeedGallery : public QObject, public WindowFixture {
    Q_OBJECT

private:
    QSpinBox* seedBox() const { return window->findChild<QSpinBox*>("seedBox"); }
    QCheckBox* autoIncrement() const { return window->findChild<QCheckBox*>("autoIncrementBox"); }
    QTextEdit* editor() const {
        return qobject_cast<QTextEdit*>(
            window->findChild<QStackedWidget*>("editorStack")->currentWidget());
    }
    SeedGallery* gallery() const { return window->findChild<SeedGallery*>("seedGallery"); }
    QPushButton* button(const char* name) const { return gallery()->findChild<QPushButton*>(name); }

    // Sets the script and the seed box, then opens the gallery with its key, as a user would.
    bool openGallery(const QString& script, int seed) {
        editor()->setPlainText(script);
        seedBox()->setValue(seed);
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_F6);
        return gallery() && QTest::qWaitForWindowExposed(gallery());
    }
    void waitForPage() { QTRY_VERIFY_WITH_TIMEOUT(!gallery()->isBuilding(), 60000); }
    void clickCell(int index) {
        ThumbnailCell* cell = gallery()->cells().at(index);
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    }

private slots:
    void init() {
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
        QVERIFY(scratch->write("Examples/Default.vn", "box\n"));
        QVERIFY(scratch->makeFolder("Misc"));
        startWindow();
    }
    void cleanup() {
        closeWindow();
        scratch.reset();
    }

    // Sixteen cells, seeds N to N+15, each with the picture and the object count that a
    // build of its own seed gives; Next and Previous page by sixteen.
    void pageShowsSixteenSeeds() {
        QVERIFY(openGallery(randomChain, 7));
        waitForPage();
        QList<ThumbnailCell*> cells = gallery()->cells();
        QCOMPARE(cells.size(), 16);
        QSet<qint64> counts;
        for (int i = 0; i < 16; ++i) {
            const Thumbnail& shown = cells[i]->thumbnail();
            QCOMPARE(shown.seed, 7 + i);
            QCOMPARE(shown.state, Thumbnail::State::Built);
            QCOMPARE(shown.objectCount, objectsOf(randomChain, shown.seed));
            QVERIFY2(!shown.image.isNull(), qPrintable(shown.message));
            QCOMPARE(thumbnailCaption(shown),
                     QString("Seed %1: %2 objects").arg(shown.seed).arg(shown.objectCount));
            counts.insert(shown.objectCount);
        }
        QVERIFY(counts.size() > 1); // the seeds differ, so the thumbnails were not one build

        QTest::mouseClick(button("galleryNext"), Qt::LeftButton);
        QCOMPARE(gallery()->firstSeed(), 23);
        waitForPage();
        QCOMPARE(gallery()->cells().last()->seed(), 38);
        QCOMPARE(gallery()->cells().last()->thumbnail().objectCount, objectsOf(randomChain, 38));
        QTest::mouseClick(button("galleryPrevious"), Qt::LeftButton);
        QCOMPARE(gallery()->firstSeed(), 7);
        // The grid follows its size: 2 x 3 shows six seeds.
        gallery()->findChild<QSpinBox*>("galleryColumns")->setValue(2);
        gallery()->findChild<QSpinBox*>("galleryRows")->setValue(3);
        waitForPage();
        QCOMPARE(gallery()->cells().size(), 6);
        QCOMPARE(gallery()->cells().last()->seed(), 12);
    }

    // A click puts the seed in the seed box and builds it in the view, also the page's first
    // seed, which is already in the box: auto increment must not move past it.
    void clickAdoptsTheSeed_data() {
        QTest::addColumn<int>("cell");
        QTest::newRow("first cell, the seed box's own") << 0;
        QTest::newRow("fourth cell") << 3;
    }
    void clickAdoptsTheSeed() {
        QFETCH(int, cell);
        QVERIFY(openGallery(randomChain, 3));
        autoIncrement()->setChecked(true);
        waitForPage();
        clickCell(cell);
        QCOMPARE(seedBox()->value(), 3 + cell);
        QVERIFY(!autoIncrement()->isChecked());
        auto* view = window->findChild<EngineWidget*>("view");
        QCOMPARE(qint64(view->objectCount()), objectsOf(randomChain, 3 + cell));
    }

    // Typing into the script stops the page: the cells still building stay empty.
    void scriptChangeStopsThePage() {
        QVERIFY(openGallery(slowScript, 1));
        QVERIFY(gallery()->isBuilding());
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_Space);
        QVERIFY(!gallery()->isBuilding());
        QVERIFY(gallery()->findChild<QLabel*>("galleryStatus")->text().contains("changed"));
        QTest::qWait(300);
        for (ThumbnailCell* cell : gallery()->cells())
            QCOMPARE(cell->thumbnail().state, Thumbnail::State::Waiting);
        // Refresh builds the page again from the script as it is now.
        QTest::mouseClick(button("galleryRefresh"), Qt::LeftButton);
        QVERIFY(gallery()->isBuilding());
    }

    // Saving the script (which refreshes its tab) is no change of it: the page goes on.
    void savingKeepsThePageBuilding() {
        QVERIFY(openGallery(slowScript, 1));
        QVERIFY(gallery()->isBuilding());
        QVERIFY(QMetaObject::invokeMethod(window, "save"));
        QVERIFY(!editor()->document()->isModified());
        QVERIFY(gallery()->isBuilding());
    }

    // Escape, or the gallery's command again, closes it; full screen stays as it was, on or off.
    void closingLeavesFullScreenAlone_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("the same command") << int(Qt::Key_F6) << false;
        QTest::newRow("Escape in full screen") << int(Qt::Key_Escape) << true;
    }
    void closingLeavesFullScreenAlone() {
        QFETCH(int, key);
        QFETCH(bool, fullScreen);
        if (fullScreen) {
            QApplication::setActiveWindow(window);
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(window->isFullScreen());
        }
        QVERIFY(openGallery(randomChain, 1));
        QApplication::setActiveWindow(gallery());
        QTest::keyClick(gallery(), Qt::Key(key));
        QTRY_VERIFY(!gallery()->isVisible());
        QVERIFY(!gallery()->isBuilding());
        QTest::qWait(100);
        QCOMPARE(window->isFullScreen(), fullScreen);
        QCOMPARE(window->findChild<QAction*>("actionFullScreen")->isChecked(), fullScreen);
    }

    // The last page ends at the seed box's last seed.
    void lastPageEndsAtTheLastSeed() {
        QVERIFY(openGallery(randomChain, 32760));
        waitForPage();
        const QList<Thumbnail> shown = gallery()->thumbnails();
        QCOMPARE(shown.size(), 9);
        QCOMPARE(shown.last().seed, 32768);
        QCOMPARE(shown.last().objectCount, objectsOf(randomChain, 32768));
        QVERIFY(!gallery()->cells().last()->isEnabled());
        QVERIFY(!button("galleryNext")->isEnabled());
    }

    // A seed that stops at a limit, or a script that errs, says so in its cell.
    void failingSeedsShowInTheirCells_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("limit") << unbounded << int(Thumbnail::State::AtLimit)
                               << "Seed 4: %1 objects, limit reached"
                               << "";
        QTest::newRow("error") << "box\nrule { box }\n"
                               << int(Thumbnail::State::Failed) << "Seed 4: error"
                               << "rule";
    }
    void failingSeedsShowInTheirCells() {
        QFETCH(QString, script);
        QFETCH(int, state);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        QVERIFY(openGallery(script, 4));
        waitForPage();
        const Thumbnail& first = gallery()->cells().first()->thumbnail();
        QCOMPARE(int(first.state), state);
        if (first.state == Thumbnail::State::AtLimit)
            caption = caption.arg(objectsOf(script, 4));
        QCOMPARE(thumbnailCaption(first), caption);
        QVERIFY2(first.message.contains(message, Qt::CaseInsensitive), qPrintable(first.message));
        QCOMPARE(first.image.isNull(), state == int(Thumbnail::State::Failed));
    }

    // Builds side by side share one budget of primitives: a page of large scenes fails its
    // cells rather than take memory sixteen times over.
    void pageStaysWithinItsBudget() {
        ThumbnailJob job;
        QList<Thumbnail> arrived;
        connect(&job, &ThumbnailJob::thumbnailReady, [&](const Thumbnail& t) { arrived << t; });
        ThumbnailJob::Request request;
        request.script = unbounded;
        request.seeds = {1, 2, 3, 4};
        request.camera.setViewport(64, 48);
        request.primitiveBudget = 10;
        job.start(request);
        QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 60000);
        QCOMPARE(arrived.size(), 4);
        for (const Thumbnail& thumbnail : arrived) {
            QCOMPARE(thumbnail.state, Thumbnail::State::Failed);
            QVERIFY2(thumbnail.message.contains("more than 10 objects"),
                     qPrintable(thumbnail.message));
        }
        // What the failed builds held is given back: the same page fits a budget of its own.
        request.primitiveBudget = 4 * objectsOf(unbounded, 1) + 4 * 1024;
        arrived.clear();
        job.start(request);
        QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 60000);
        QCOMPARE(arrived.size(), 4);
        for (const Thumbnail& thumbnail : arrived)
            QCOMPARE(thumbnail.state, Thumbnail::State::AtLimit);
    }

    // The contact sheet is one picture of the grid; the single pictures carry their seed and
    // the script they were built from, as the command line's do.
    void pageSaves() {
        QVERIFY(openGallery(randomChain, 11));
        waitForPage();
        dialogs->fileAnswers = {scratch->path("sheet"), scratch->path("out/seed.png")};
        QVERIFY(QDir().mkpath(scratch->path("out")));
        QTest::mouseClick(button("gallerySaveSheet"), Qt::LeftButton);
        const QImage sheet(scratch->path("sheet.png"));
        QVERIFY(!sheet.isNull());
        QVERIFY(sheet.width() > 4 * 256 && sheet.height() > 4 * 64);

        QTest::mouseClick(button("gallerySavePictures"), Qt::LeftButton);
        for (int seed = 11; seed < 27; ++seed) {
            QFile file(scratch->path(QString("out/seed-%1.png").arg(seed)));
            QVERIFY2(file.open(QFile::ReadOnly), qPrintable(file.fileName()));
            Tesserin::Export::Picture::PngText::Entries texts;
            QString error;
            QVERIFY2(Tesserin::Export::Picture::PngText::read(file, {"Seed", "Vornic-Script"},
                                                              1 << 20, texts, error),
                     qPrintable(error));
            QCOMPARE(texts.size(), 2);
            QCOMPARE(texts[0].second, QString::number(seed));
            QCOMPARE(texts[1].second, randomChain);
        }
    }
};

QTEST_MAIN(TestSeedGallery)
#include "tst_seedgallery.moc"
