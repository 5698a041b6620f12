#include "engine/rules/Rule.h"
#include "gui/view/EngineWidget.h"
#include <GL/gl.h>
#include <QWidget>
