#include "game/board.h"
