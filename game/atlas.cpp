#include "game/atlas.h"
