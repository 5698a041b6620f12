#include "engine/build/Upward.h"
