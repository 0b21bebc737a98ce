// Where each game draws its wrapped texts, for WrapTexts: the box widths of the windows' labels,
// tooltips, hint texts, speech bubbles and comic captions, less a few pixels of room. The window
// labels are centred on the window background's middle, so their lines stay inside its inner frame
// (x 40 to 315 of the window) when they are at most 250 pixels wide.
#include "tools/content.h"

namespace content {

std::vector<WrapRule> BrakmereWrapRules() {
  return {
      // Window labels (font 1): leave level, quit, new profile, delete profile, pause, timed play.
      {7, 8, 1, 250},
      {14, 14, 1, 250},
      {30, 30, 1, 250},
      {33, 33, 1, 250},
      {39, 39, 1, 250},
      {34, 35, 1, 320},  // the name messages, 340 wide in their framed box
      // Tooltips (font 2) in boxes 300, 260 or 400 wide.
      {94, 94, 2, 290},
      {95, 95, 2, 390},
      {96, 97, 2, 290},
      {98, 98, 2, 390},
      {99, 100, 2, 250},
      {101, 127, 2, 390},
      {128, 146, 2, 385},  // hint texts (font 2, 400 wide)
      {208, 230, 1, 460},  // comic captions (font 1, 500 wide, centred between the ornaments)
      {232, 259, 3, 395},  // speech bubbles (font 3, 410 wide)
  };
}

std::vector<WrapRule> OltavaWrapRules() {
  return {
      {7, 8, 1, 250},  // window labels (font 1): leave level, quit
      {14, 14, 1, 250},
      {28, 28, 1, 250},
      {31, 32, 1, 320},  // the name messages
      // Tooltips (font 2) in boxes 300, 260 or 400 wide.
      {82, 84, 2, 290},
      {85, 85, 2, 390},
      {86, 87, 2, 250},
      {88, 112, 2, 390},
      {113, 130, 2, 385},  // hint texts (font 2, 400 wide)
      // Page-comic captions (font 3) in the frames of their pages.
      {195, 195, 3, 490},
      {196, 196, 3, 330},
      {197, 198, 3, 390},
      {199, 199, 3, 490},
      {200, 200, 3, 285},
      {201, 201, 3, 380},
      {202, 203, 3, 440},
      {204, 205, 3, 340},
      {206, 206, 3, 365},
      {207, 208, 3, 370},
      {243, 351, 3, 395},  // speech bubbles (font 3, 410 wide)
  };
}

}  // namespace content
