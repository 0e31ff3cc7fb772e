#include "game/movement.h"
