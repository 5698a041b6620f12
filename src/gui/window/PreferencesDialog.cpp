/*
 * Shows the editor and view settings in a form and gives the chosen values back through
 * editorSettings and samples. The dialog applies and stores nothing itself: its caller reads the
 * two getters after OK, or on the applied signal while the dialog stays open. The settings passed
 * in are kept in start as the base of the result.
 */
#include "PreferencesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Tesserin::Gui {

PreferencesDialog::PreferencesDialog(const EditorSettings& editor, int samples, QWidget* parent)
    : QDialog(parent), start(editor), fontFamily(new QFontComboBox(this)),
      fontSize(new QSpinBox(this)), tabWidth(new QSpinBox(this)), theme(new QComboBox(this)),
      samplesBox(new QSpinBox(this)) {
    setObjectName("preferencesDialog");
    setWindowTitle(tr("Preferences"));

    fontFamily->setObjectName("fontFamily");
    // Every family, not only those the font database calls fixed-pitch: some fixed-pitch
    // fonts (the desktop's own among them) do not say so. The family shown is the one drawn.
    fontFamily->setCurrentFont(QFont(QFontInfo(editor.font).family()));
    fontSize->setObjectName("fontSize");
    // Each range is set before its value, since a spin box forces a value into the range it has at
    // that moment.
    fontSize->setRange(EditorSettings::smallestSize, EditorSettings::largestSize);
    fontSize->setSuffix(tr(" pt"));
    // The size shown is the one the editors show now, zoom included.
    fontSize->setValue(editor.zoomedFont().pointSize());
    tabWidth->setObjectName("tabWidth");
    tabWidth->setRange(1, EditorSettings::widestTab);
    tabWidth->setSuffix(tr(" spaces"));
    tabWidth->setValue(editor.tabWidth);
    theme->setObjectName("theme");
    // The enum value travels with each entry as its data. Both the lookup below and editorSettings
    // use that data, so the entries can be reordered or translated freely.
    theme->addItem(tr("Follow the desktop"), int(EditorTheme::FollowDesktop));
    theme->addItem(tr("Light"), int(EditorTheme::Light));
    theme->addItem(tr("Dark"), int(EditorTheme::Dark));
    theme->setCurrentIndex(theme->findData(int(editor.theme)));
    samplesBox->setObjectName("samples");
    // A value from outside the range is shown at its nearest end: 100 samples would appear, and be
    // returned, as 64.
    samplesBox->setRange(0, 64);
    samplesBox->setValue(samples);
    samplesBox->setToolTip(tr("Smooths the edges of the 3D view; 0 draws without. Used by "
                              "views opened after the change (at the next start)."));

    auto* editorGroup = new QGroupBox(tr("Editor"), this);
    auto* editorForm = new QFormLayout(editorGroup);
    editorForm->addRow(tr("&Font:"), fontFamily);
    editorForm->addRow(tr("&Size:"), fontSize);
    editorForm->addRow(tr("&Tab width:"), tabWidth);
    // The "&" marks the Alt key that jumps to the field. Theme uses its h because Tab width
    // already has the T.
    editorForm->addRow(tr("T&heme:"), theme);
    auto* viewGroup = new QGroupBox(tr("3D view"), this);
    auto* viewForm = new QFormLayout(viewGroup);
    viewForm->addRow(tr("&Multisampling (next start):"), samplesBox);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Apply triggers neither accepted nor rejected of the button box, so its own click is
    // connected, and the dialog stays open.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &PreferencesDialog::applied);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editorGroup);
    layout->addWidget(viewGroup);
    layout->addWidget(buttons);
}

EditorSettings PreferencesDialog::editorSettings() const {
    // Starting from the settings passed in keeps the value of any setting that has no field in the
    // form.
    EditorSettings chosen = start;
    chosen.font = fontFamily->currentFont();
    // Must follow the line above, which replaces the whole font, including its size. The combo box
    // is there for the family; the size comes from its own field.
    chosen.font.setPointSize(fontSize->value());
    chosen.tabWidth = tabWidth->value();
    chosen.theme = EditorTheme(theme->currentData().toInt());
    // The size chosen becomes the size without zoom.
    chosen.zoom = 0;
    return chosen;
}

int PreferencesDialog::samples() const {
    return samplesBox->value();
}

} // namespace Tesserin::Gui
