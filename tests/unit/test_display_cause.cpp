/*
 * Checks display_cause_text, which turns facts about an X display into one sentence naming what
 * would stop the game from showing a window, or an empty string when nothing would. Each row of
 * the table gives the facts and the expected sentence.
 */
#include "platform/display_cause.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CauseCase {
    const char* name;
    DisplayFacts facts;
    const char* words; // "" for no cause found
};

void PrintTo(const CauseCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const CauseCase CAUSE_CASES[] = {
    // name             display  answers  GLX    depth  true colour  GL visual  words
    {"no_display_named", {"",    false,   false, 0,     0,           false},
     "No X server is named (DISPLAY is not set)."},
    {"no_answer",        {":7",  false,   false, 0,     0,           false},
     "The X server :7 does not answer."},
    {"no_glx",           {":7",  true,    false, 24,    24,          false},
     "The X server :7 offers no OpenGL (its GLX extension is missing)."},
    {"colour_maps",      {":7",  true,    false, 8,     0,           false},
     "The X server :7 has a screen of 8-bit colour; the game needs a true-colour screen (24 bits)."},
    {"eight_bit_true",   {":7",  true,    true,  8,     8,           true},
     "The X server :7 has a screen of 8-bit colour; the game needs a true-colour screen (24 bits)."},
    {"no_gl_visual",     {":7",  true,    true,  24,    24,          false},
     "The X server :7 offers no OpenGL visual the game can use."},
    {"high_colour_fine", {":7",  true,    true,  16,    16,          true},  ""},
    {"nothing_wrong",    {":7",  true,    true,  24,    32,          true},  ""},
};
// clang-format on

class DisplayCause : public ::testing::TestWithParam<CauseCase> {};

// The first fact that would stop a display is the one named.
TEST_P(DisplayCause, NamesWhatStopsTheDisplay) {
    // The facts are checked in turn: a named display, one that answers, then colour depth, then
    // GLX, then a usable visual. Depth 8 is reported even when GLX is missing, while 16-bit colour
    // passes despite the sentence asking for 24.
    EXPECT_EQ(display_cause_text(GetParam().facts), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Facts, DisplayCause, ::testing::ValuesIn(CAUSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
