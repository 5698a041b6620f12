#pragma once
// TestView: the 3D view with its two seams opened for tests: the keyboard modifiers that pick
// the fast preview, and a record of context-menu requests instead of a blocking QMenu::exec.

#include "gui/view/EngineWidget.h"

#include <QList>
#include <QPoint>

class TestView : public Tesserin::Gui::EngineWidget {
public:
    explicit TestView(QWidget* parent = nullptr) : EngineWidget(parent) {}

    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Alt for this many more queries, then `modifiers`: a release at a chosen moment.
    mutable int altAnswers = 0;
    // Ask the window system instead, as the program does.
    bool realModifiers = false;
    QList<QPoint> menuOpenedAt;
    int paints = 0;

    Qt::KeyboardModifiers modifiersSeen() const { return currentKeyboardModifiers(); }

protected:
    Qt::KeyboardModifiers currentKeyboardModifiers() const override {
        if (altAnswers > 0) {
            --altAnswers;
            return Qt::AltModifier;
        }
        return realModifiers ? EngineWidget::currentKeyboardModifiers() : modifiers;
    }
    void paintGL() override {
        ++paints;
        EngineWidget::paintGL();
    }
    void openContextMenu(const QPoint& globalPos) override { menuOpenedAt.append(globalPos); }
};
