// The logo splash, shown once after start-up: the maker's mark fades in,
// holds for a second and fades out. It uses neither the frame timer nor the
// event queue, so input made during it waits in the queue for the title menu.
#pragma once

void run_splash_screen();
