#include "game/loop.h"
