#include "Generated.h"
#include "cli/Main.h"
