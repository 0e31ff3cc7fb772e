#include "game/particles.h"
