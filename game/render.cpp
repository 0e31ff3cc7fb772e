#include "game/render.h"
