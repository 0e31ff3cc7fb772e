// The title menu: the game's title and two items, Play and Quit.
//
// run_title_menu runs its own loop on the shared queue and timer until the
// player chooses. It returns MenuChoice::Failed (after telling the player)
// when "jap.otf" cannot be loaded, so the program can end with a failure
// status instead of a silent quit.
#pragma once

enum class MenuChoice { Quit, Play, Failed };

MenuChoice run_title_menu();
