#include "../view/Back.h"
