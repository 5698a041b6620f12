#pragma once
// TestView: the 3D view with its two seams opened for tests: the keyboard modifiers that pick
// the fast preview, and a record of context-menu requests instead of a blocking QMenu::exec.

#include "core/glengine/EngineWidget.h"

#include <QList>
#include <QPoint>

class TestView : public QuorvaneCore::GLEngine::EngineWidget {
public:
    explicit TestView(QWidget* parent = nullptr) : EngineWidget(parent) {}

    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QList<QPoint> menuOpenedAt;

protected:
    Qt::KeyboardModifiers currentKeyboardModifiers() const override { return modifiers; }
    void openContextMenu(const QPoint& globalPos) override { menuOpenedAt.append(globalPos); }
};
