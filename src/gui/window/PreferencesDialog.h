#pragma once
// PreferencesDialog: the editor's font, tab width and colour theme, and the view's
// multisampling. OK and Apply hand the choices to the window, which applies them to every
// tab at once and keeps them in the settings store.

#include "gui/editor/EditorSettings.h"

#include <QDialog>

class QComboBox;
class QFontComboBox;
class QSpinBox;

namespace Tesserin::Gui {

class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    PreferencesDialog(const EditorSettings& editor, int samples, QWidget* parent = nullptr);

    EditorSettings editorSettings() const;
    int samples() const;

signals:
    // Apply was pressed: the choices are to be used now, the dialog stays open.
    void applied();

private:
    EditorSettings start;
    QFontComboBox* fontFamily;
    QSpinBox* fontSize;
    QSpinBox* tabWidth;
    QComboBox* theme;
    QSpinBox* samplesBox;
};

} // namespace Tesserin::Gui
