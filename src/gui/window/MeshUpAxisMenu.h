#pragma once
// The window's choice of up axis for its mesh exports, kept in the settings: what each format's
// readers expect (z for PLY and STL, y for glTF and OBJ), or y or z for every format.

#include "export/mesh/MeshFormat.h"

#include <optional>

class QMenu;
class QWidget;

namespace Tesserin::Gui {

// File → Mesh up axis: three exclusive choices, the one in the settings checked.
QMenu* makeMeshUpAxisMenu(QWidget* parent);

// The axis chosen; none for each format's own.
std::optional<Export::Mesh::UpAxis> meshUpAxisSetting();

} // namespace Tesserin::Gui
