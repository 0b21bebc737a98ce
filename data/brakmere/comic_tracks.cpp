// Game A's two comics: the intro (eleven slides over comic banks 3, 5, 7 and 9) and the ending
// (twelve slides over banks 11, 13, 15 and 17). Each row is one keyframe track of one slide:
// slide, track, animation, frame, t0, t1, position at t0 and t1, scale at t0 and t1, rotation at
// t0 and t1, ARGB colour at t0 and t1. Animation 3 of every bank holds the white pictures of the
// cross-fades between slides.
#include "scenes/comics.h"

namespace {

// Intro tracks, sorted by slide and then by track. The animation column counts 0, 1, 2 over the
// slides that share a bank, so slides 0 to 2 use 0 to 2 and slides 9 and 10 use 0 and 1.
// Cross-fades pair a white row at 9.5 to 10 s, whose alpha rises from 0x00 to 0xFF, with a row at
// 0 to 0.5 s of the next slide, whose alpha falls back. Slide 0 track 5 and slide 1 track 2 are
// one such pair. Slide 0 opens with no white row and slide 10 closes with none.
const ComicTrackRow kIntroRows[] = {
    {0, 0, 0, 0, 0.0f, 10.0f, 400, 330, 400, 270, 1.35f, 1.35f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0, 1, 0, 4, 0.0f, 8.0f, 150, 100, 300, 560, 1.0f, 1.0f, 0.0f, 3.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0, 2, 0, 3, 3.0f, 10.0f, 350, 120, 570, 550, 1.0f, 1.0f, 0.0f, -3.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0, 3, 0, 4, 2.0f, 9.0f, 280, 80, 370, 540, 1.0f, 1.0f, 1.5f, -1.5f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0, 4, 0, 1, 0.0f, 10.0f, 50, 130, 50, 20, 1.3f, 1.3f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0, 5, 3, 0, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {1, 0, 1, 0, 0.0f, 10.0f, 400, 270, 400, 330, 1.35f, 1.35f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {1, 1, 1, 1, 0.0f, 10.0f, 70, 20, 70, 130, 1.3f, 1.3f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {1, 2, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {1, 5, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {2, 0, 2, 0, 0.0f, 10.0f, 370, 300, 430, 300, 1.4f, 1.4f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {2, 1, 2, 2, 6.0f, 6.3f, 250, 350, 250, 350, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {2, 2, 2, 2, 7.0f, 7.3f, 250, 350, 250, 350, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {2, 3, 2, 1, 0.0f, 10.0f, 0, 120, 100, 120, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {2, 4, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {2, 5, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {3, 0, 0, 0, 0.0f, 10.0f, 400, 300, 400, 300, 1.2f, 1.4f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {3, 1, 0, 1, 0.0f, 10.0f, 400, 350, 400, 360, 1.0f, 1.5f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {3, 2, 3, 0, 9.5f, 10.0f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {3, 3, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {4, 0, 1, 0, 0.0f, 10.0f, 370, 300, 430, 300, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {4, 1, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {4, 2, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {5, 0, 2, 0, 0.0f, 10.0f, 440, 300, 360, 300, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {5, 1, 2, 1, 0.0f, 10.0f, 490, 300, 330, 300, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {5, 2, 3, 0, 9.5f, 10.0f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {5, 3, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {6, 0, 0, 0, 0.0f, 10.0f, 360, 300, 440, 300, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {6, 1, 0, 1, 0.0f, 10.0f, 330, 300, 490, 300, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {6, 2, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {6, 3, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {7, 0, 1, 0, 0.0f, 10.0f, 370, 300, 430, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {7, 1, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {7, 2, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {8, 0, 2, 0, 0.0f, 10.0f, 420, 300, 380, 300, 1.0f, 1.1f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {8, 1, 2, 1, 0.0f, 10.0f, 480, 310, 520, 310, 1.0f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {8, 2, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {8, 3, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {9, 0, 0, 0, 0.0f, 10.0f, 360, 300, 440, 300, 1.4f, 1.4f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {9, 1, 0, 1, 0.0f, 10.0f, 120, 140, 160, 140, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {9, 2, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {9, 3, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {10, 0, 1, 0, 0.0f, 10.5f, 420, 300, 380, 300, 1.1f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {10, 1, 1, 1, 0.0f, 10.5f, 400, 110, 320, 110, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {10, 3, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
};

// Ending tracks, laid out like the intro's, with the same white cross-fade rows and none before
// slide 0 or after slide 11. Picture tracks pan or zoom between their keyframes: slide 3 track 0
// stays at (400, 300) while its scale grows from 1.2 to 1.5. Slides 9 and 10 split frame 1 into
// two tracks that follow frame 0's path from x 350 to 450. The first fades in from alpha 0 over 0
// to 5 s as it reaches (400, 300), and the second carries it on, opaque, to (450, 300).
const ComicTrackRow kEndingRows[] = {
    {0, 0, 0, 0, 0.0f, 10.0f, 370, 300, 430, 300, 1.15f, 1.15f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0, 1, 0, 1, 0.0f, 10.0f, 400, 210, 500, 210, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0, 2, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {1, 0, 1, 0, 0.0f, 10.0f, 370, 300, 430, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {1, 1, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {1, 2, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {2, 0, 2, 0, 0.0f, 10.0f, 370, 300, 430, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {2, 1, 2, 1, 0.0f, 10.0f, 300, 240, 200, 220, 1.0f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {2, 2, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {2, 3, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {3, 0, 0, 0, 0.0f, 10.0f, 400, 300, 400, 300, 1.2f, 1.5f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {3, 1, 0, 1, 0.0f, 10.0f, 400, 340, 400, 320, 1.0f, 1.5f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {3, 2, 3, 0, 9.5f, 10.0f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {3, 3, 3, 1, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {4, 0, 1, 0, 0.0f, 10.0f, 370, 300, 430, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {4, 1, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {4, 2, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {5, 0, 2, 0, 0.0f, 10.0f, 400, 300, 400, 300, 1.1f, 1.4f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {5, 1, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {5, 2, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {6, 0, 0, 0, 0.0f, 10.0f, 350, 300, 450, 300, 1.1f, 1.1f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {6, 1, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {6, 2, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {7, 0, 1, 0, 0.0f, 10.0f, 360, 300, 440, 300, 1.4f, 1.4f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {7, 1, 1, 1, 0.0f, 10.0f, 50, 200, 50, 220, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {7, 2, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {7, 3, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {8, 0, 2, 0, 0.0f, 10.0f, 430, 300, 370, 300, 1.4f, 1.4f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {8, 1, 2, 1, 0.0f, 10.0f, 300, 200, 150, 200, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {8, 2, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {8, 3, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 10.0f, 10.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {9, 0, 0, 0, 0.0f, 10.0f, 350, 300, 450, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {9, 1, 0, 1, 0.0f, 5.0f, 350, 300, 400, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0x00000000u, 0xFFFFFFFFu},
    {9, 2, 0, 1, 5.0f, 10.0f, 400, 300, 450, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {9, 3, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {9, 4, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {10, 0, 1, 0, 0.0f, 10.0f, 350, 300, 450, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {10, 1, 1, 1, 0.0f, 5.0f, 350, 300, 400, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {10, 2, 1, 1, 5.0f, 10.0f, 400, 300, 450, 300, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {10, 3, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
    {10, 4, 3, 1, 9.5f, 10.0f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu},
    {11, 0, 2, 0, 0.0f, 11.0f, 450, 300, 350, 300, 1.1f, 1.1f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {11, 1, 2, 1, 0.0f, 11.0f, 100, 190, 200, 190, 1.2f, 1.2f, 0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {11, 2, 3, 0, 0.0f, 0.5f, 50, 100, 50, 100, 20.0f, 20.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
};

// The caption of intro slide k is string 208 + k, of ending slide k string 219 + k.
const ComicSlide kIntroSlides[] = {
    {3, 208, 10.0f}, {3, 209, 10.0f}, {3, 210, 10.0f}, {5, 211, 10.0f}, {5, 212, 10.0f}, {5, 213, 10.0f},
    {7, 214, 10.0f}, {7, 215, 10.0f}, {7, 216, 8.0f},  {9, 217, 10.0f}, {9, 218, 10.0f},
};

// One entry per ending slide, in the order of the slide numbers in kEndingRows. There are three
// slides on each of banks 11, 13, 15 and 17, so ending slide k sits on bank 11 + 2 * (k / 3) with
// integer division; for example, slide 7 is on bank 15.
const ComicSlide kEndingSlides[] = {
    {11, 219, 10.0f}, {11, 220, 10.0f}, {11, 221, 10.0f}, {13, 222, 10.0f},
    {13, 223, 10.0f}, {13, 224, 10.0f}, {15, 225, 10.0f}, {15, 226, 10.0f},
    {15, 227, 10.0f}, {17, 228, 10.0f}, {17, 229, 10.0f}, {17, 230, 10.0f},
};

// The intro's four slide banks, paired by index with kIntroFailMessages, so bank 7 at index 2 sits
// beside the third message.
const int kIntroFailBanks[] = {3, 5, 7, 9};
// Holds one message per entry of kIntroFailBanks. The tables take their count from
// Count(kIntroFailBanks), so both arrays must keep the same length.
const char* const kIntroFailMessages[] = {
    "CBack::Could not load SLIDE1 texture! Could not change state to COMICS\n",
    "CBack::Could not load SLIDE2 texture! Could not change state to COMICS\n",
    "CBack::Could not load SLIDE3 texture! Could not change state to COMICS\n",
    "CBack::Could not load SLIDE4 texture! Could not change state to COMICS\n",
};

// The ending's four slide banks, paired by index with kEndingFailMessages in the same way as the
// intro's.
const int kEndingFailBanks[] = {11, 13, 15, 17};
// Must stay as long as kEndingFailBanks, whose Count gives the shared length.
const char* const kEndingFailMessages[] = {
    "CBack::Could not load ENDING1 texture! Could not change state to COMICS\n",
    "CBack::Could not load END2 texture! Could not change state to COMICS\n",
    "CBack::Could not load END3 texture! Could not change state to COMICS\n",
    "CBack::Could not load END3 texture! Could not change state to COMICS\n",
};

// Gives a built-in array's element count at compile time: N is deduced from the array type through
// the reference, so passing a pointer fails to compile rather than yielding a wrong count.
// Count(kIntroSlides) gives 11.
template <typename T, int N>
constexpr int Count(const T (&)[N]) {
  // Being constexpr, it can be used in the constant initializer of kBrakmereComicTables below.
  return N;
}

}  // namespace

// Game A's comic tables: the intro group first, then the ending group. Each group gives its slides
// and their count, its track rows and their count, then its failure banks, their messages and the
// shared count. Every count comes from Count, so adding a slide or a row needs no other edit here.
const ComicTables kBrakmereComicTables = {
    {kIntroSlides, Count(kIntroSlides), kIntroRows, Count(kIntroRows), kIntroFailBanks, kIntroFailMessages,
     Count(kIntroFailBanks)},
    {kEndingSlides, Count(kEndingSlides), kEndingRows, Count(kEndingRows), kEndingFailBanks,
     kEndingFailMessages, Count(kEndingFailBanks)},
};
