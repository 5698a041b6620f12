// Tokens.h does not exist; the check must still see it is an engine header.
#include "engine/language/Tokens.h"
