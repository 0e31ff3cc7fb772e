#include "game/poems.h"
