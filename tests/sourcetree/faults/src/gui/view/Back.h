#include "gui/window/Front.h"
