#include "screens/splash.h"
