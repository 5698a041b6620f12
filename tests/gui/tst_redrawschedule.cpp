// When the view repaints, without a widget: requests are served once, a full frame already on
// screen is not painted again, the preview always is, a change between the two paints
// unasked, and two views keep apart.

#include "gui/view/RedrawSchedule.h"

#include <QTest>

using Tesserin::Gui::RedrawSchedule;

class TestRedrawSchedule : public QObject {
    Q_OBJECT

    static RedrawSchedule::Frame frame(std::size_t primitives) {
        RedrawSchedule::Frame f;
        f.primitives = primitives;
        return f;
    }

private slots:
    void aRequestPaintsOnceAndOnlyForAChange() {
        RedrawSchedule schedule;
        QVERIFY(!schedule.due(frame(1), false)); // nothing asked for
        schedule.request();
        QVERIFY(schedule.due(frame(1), false));
        schedule.paintStarted();
        schedule.fullFramePainted(frame(1));
        QCOMPARE(schedule.pendingRedraws(), 0);

        schedule.request(); // the picture on screen already
        QVERIFY(!schedule.due(frame(1), false));
        QCOMPARE(schedule.pendingRedraws(), 0); // served without painting

        schedule.request();
        QVERIFY(schedule.due(frame(1), true));  // the preview paints whatever is on screen
        QVERIFY(schedule.due(frame(2), false)); // as does a changed frame
    }

    // Switching between the preview and the full picture paints unasked, once.
    void aChangeOfPreviewPaintsUnasked() {
        RedrawSchedule schedule;
        schedule.paintStarted();
        schedule.fullFramePainted(frame(1));
        QVERIFY(!schedule.due(frame(1), false));
        QVERIFY(schedule.due(frame(1), true)); // Alt pressed
        schedule.paintStarted();
        schedule.previewPainted();
        QVERIFY(schedule.showsPreview());
        QVERIFY(schedule.due(frame(1), false)); // released
        schedule.paintStarted();
        schedule.fullFramePainted(frame(1));
        QVERIFY(!schedule.showsPreview());
        QVERIFY(!schedule.due(frame(1), false));
    }

    // After a preview the full frame paints again, even where it was on screen before.
    void aPreviewEndsTheFullFrameOnScreen() {
        RedrawSchedule schedule;
        schedule.fullFramePainted(frame(1));
        schedule.paintStarted();
        schedule.previewPainted();
        schedule.request();
        QVERIFY(schedule.due(frame(1), false));
    }

    void twoViewsKeepApart() {
        RedrawSchedule first, second;
        QVERIFY(first.takeFirstTick());
        QVERIFY(!first.takeFirstTick());
        QVERIFY(second.takeFirstTick()); // each view gets its own first tick

        first.request();
        QCOMPARE(second.pendingRedraws(), 0);
        second.request();
        second.paintStarted();
        QCOMPARE(first.pendingRedraws(), 1);

        second.previewPainted();
        QVERIFY(!first.showsPreview());
    }
};

QTEST_GUILESS_MAIN(TestRedrawSchedule)
#include "tst_redrawschedule.moc"
