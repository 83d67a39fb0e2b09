// Product blurbs: short announcements in blurbs.txt, titles first.
#pragma once

#include <cstdint>

namespace harnex {

// Reads the titles once; the number loaded (0 to 10).
int load_blurbs();
// Random (not 0): one blurb chosen at random. 0: the blurb menu. Returns 1.
int show_blurbs(int random);
// Shows blurb n on the cleared main window and returns the key that ended it.
int show_blurb(int n);

// The generator that picks the random blurb.
void blurb_seed(std::uint16_t seed);
int blurb_next_random();

// Gives back the loaded titles and puts the menu and the generator back as
// at start. For tests.
void blurbs_reset_state();

}  // namespace harnex
