#include "app/shell.h"

ALLEGRO_DISPLAY* app_display = nullptr;
ALLEGRO_TIMER* frame_timer = nullptr;
ALLEGRO_EVENT_QUEUE* event_queue = nullptr;
ALLEGRO_PATH* resources_path = nullptr;
