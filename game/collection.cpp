#include "game/collection.h"
