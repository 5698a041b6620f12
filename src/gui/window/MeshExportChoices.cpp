/*
 * Builds the menu entries for the mesh export choices and reads those choices back from the
 * program settings. The entries write a choice when the user makes it, and meshExportOptions reads
 * the settings afresh on each call, so no copy is kept here and the next export sees the latest
 * choice.
 */
#include "MeshExportChoices.h"
#include "gui/settings/ProgramSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace Tesserin::Gui {

namespace {

const char* const upAxisKey = "meshUpAxis";
const char* const instancingKey = "meshInstancing";

} // namespace

std::optional<Export::Mesh::UpAxis> meshUpAxisSetting() {
    return Export::Mesh::upAxisNamed(programSettings().value(upAxisKey).toString());
}

QMenu* makeMeshUpAxisMenu(QWidget* parent) {
    auto* menu = new QMenu(QMenu::tr("Mesh up axis"), parent);
    menu->setObjectName("menuMeshUpAxis");
    // An action group is exclusive unless told otherwise: checking one choice unchecks the one
    // before.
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
        // Compared as optionals, where two without a value are equal, so the choice that names no
        // axis is checked when the settings name none.
        action->setChecked(Export::Mesh::upAxisNamed(QString::fromLatin1(choice.value)) == current);
        group->addAction(action);
    }
    // The group emits triggered when the user picks an entry, not for the setChecked calls above,
    // so building the menu writes nothing to the settings.
    QObject::connect(group, &QActionGroup::triggered, menu, [](QAction* action) {
        programSettings().setValue(upAxisKey, action->data().toString());
    });
    return menu;
}

QAction* makeMeshInstancingAction(QWidget* parent) {
    auto* action = new QAction(QAction::tr("Instance glTF boxes"), parent);
    action->setObjectName("actionMeshInstancing");
    action->setToolTip(QAction::tr("Write opaque boxes in glTF as copies of one box, a fraction "
                                   "of the size; the reader must know the extension"));
    action->setCheckable(true);
    action->setChecked(meshInstancingSetting());
    // Connected after setChecked, because toggled also fires for changes made by code; the other
    // order would write the setting while it is being shown.
    QObject::connect(action, &QAction::toggled, action,
                     [](bool on) { programSettings().setValue(instancingKey, on); });
    return action;
}

bool meshInstancingSetting() {
    return programSettings().value(instancingKey, false).toBool();
}

Export::Mesh::MeshExportOptions meshExportOptions() {
    return {Scene::viewSphereDetail, meshUpAxisSetting(), meshInstancingSetting()};
}

} // namespace Tesserin::Gui
