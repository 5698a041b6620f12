/*
 * Keeps the chosen axis as a short string under one settings key. The menu writes the chosen
 * action's string there, and meshUpAxisSetting parses it afresh on each call, so a new choice
 * counts from the next read.
 */
#include "MeshUpAxisMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>

namespace Tesserin::Gui {

namespace {

const char* const upAxisKey = "meshUpAxis";

QSettings settings() {
    return QSettings("Quorvane Software", "Tesserin");
}

} // namespace

std::optional<Export::Mesh::UpAxis> meshUpAxisSetting() {
    return Export::Mesh::upAxisNamed(settings().value(upAxisKey).toString());
}

QMenu* makeMeshUpAxisMenu(QWidget* parent) {
    auto* menu = new QMenu(QMenu::tr("Mesh up axis"), parent);
    menu->setObjectName("menuMeshUpAxis");
    auto* group = new QActionGroup(menu);
    const std::optional<Export::Mesh::UpAxis> current = meshUpAxisSetting();
    const struct {
        const char* value;
        QString text;
    } choices[] = {
        {"", QMenu::tr("As the format expects (Z for PLY and STL, Y for glTF and OBJ)")},
        {"y", QMenu::tr("Y up")},
        {"z", QMenu::tr("Z up")},
    };
    for (const auto& choice : choices) {
        QAction* action = menu->addAction(choice.text);
        action->setCheckable(true);
        action->setData(QString::fromLatin1(choice.value));
        // Parsed axes are compared, not strings: with "y" stored, only "Y up" is checked.
        action->setChecked(Export::Mesh::upAxisNamed(QString::fromLatin1(choice.value)) == current);
        group->addAction(action);
    }
    // The group reports only triggered actions, so the setChecked calls above write nothing to the
    // settings.
    QObject::connect(group, &QActionGroup::triggered, menu, [](QAction* action) {
        settings().setValue(upAxisKey, action->data().toString());
    });
    return menu;
}

} // namespace Tesserin::Gui
