// How many boards a game has: four. Board n (level n) holds the word tiles of
// poems 0 to n, so a game never reads or reveals a poem past the fourth; the
// atlas has one row of floor and scenery sprites a level; and the click that
// closes the last poem of board LAST_LEVEL ends the game.
#pragma once

constexpr int LEVEL_COUNT = 4;
constexpr int LAST_LEVEL = LEVEL_COUNT - 1;
