#include "screens/title_menu.h"
