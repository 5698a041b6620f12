#pragma once
// The window's choices for its mesh exports, kept in the settings: the up axis (what each
// format's readers expect, z for PLY and STL, y for glTF and OBJ, or y or z for every format)
// and whether glTF draws its boxes as instances of one box.

#include "export/mesh/MeshFileWriter.h"
#include "export/mesh/MeshFormat.h"

#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace Tesserin::Gui {

// File → Mesh up axis: three exclusive choices, the one in the settings checked.
QMenu* makeMeshUpAxisMenu(QWidget* parent);

// The axis chosen; none for each format's own.
std::optional<Export::Mesh::UpAxis> meshUpAxisSetting();

// File → Instance glTF boxes: checkable, off until checked.
QAction* makeMeshInstancingAction(QWidget* parent);
bool meshInstancingSetting();

// The options of the window's next mesh export.
Export::Mesh::MeshExportOptions meshExportOptions();

} // namespace Tesserin::Gui
