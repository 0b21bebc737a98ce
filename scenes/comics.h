// The comics: a series of ten-second slides, each a set of keyframe tracks that move, scale, turn
// and tint one sprite frame of the comic bank between a start and an end time, with a caption
// from the string table that fades in and out. CComic is embedded in the background object, which
// starts a comic in SetState, runs the slide machine in Update and draws it in Render.
#pragma once

#include <cstdint>

#include "engine/sprite_bank.h"

// One keyframe track.
class CComicTrack {
 public:
  CComicTrack() { Reset(); }
  // Animation 0, frame -1 (not in use), positions 0, scales 1, rotations 0, both colours opaque
  // white; the times are kept.
  void Reset();

  int animation = 0;
  int frame = -1;  // position in the animation's frame list; -1: track not in use
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float scale0 = 1, scale1 = 1;
  float rotation0 = 0, rotation1 = 0;
  float colour0[4] = {1, 1, 1, 1};  // red, green, blue, alpha, 0..1
  float colour1[4] = {1, 1, 1, 1};
  float t0 = 0, t1 = 0;
};

constexpr int kComicTracks = 20;

class CComic {
 public:
  CComic() = default;
  CComic(const CComic&) = delete;
  CComic& operator=(const CComic&) = delete;

  // Fills one track; each ARGB byte becomes byte / 255. A track outside 0..19 is ignored.
  void SetTrack(int track, int animation, int frame, float t0, float t1, float x0, float y0, float x1,
                float y1, float scale0, float scale1, float rotation0, float rotation1, std::uint32_t colour0,
                std::uint32_t colour1);
  // Every track back to its reset values.
  void ResetTracks();
  // Caption string, colour (bytes / 255) and duration; the caption clock restarts.
  void SetCaption(int stringId, std::uint32_t colour, float seconds);
  // Empties the comic bank; the tracks, which name its frames, are reset with it.
  void UnloadBank();
  // Draws the tracks whose time window holds the slide clock, in index order (time is not read).
  void DrawTracks(float time);
  // Draws the caption in font 1, centred under the slide.
  void DrawCaption();
  // Alpha of the caption at its clock: fades in over the first half second and out over the last.
  float CaptionAlpha() const;

  CSpriteBank bank;
  CComicTrack tracks[kComicTracks];
  int slide = 0;
  float slideClock = 0;
  float captionColour[4] = {1, 1, 1, 1};
  int captionString = 0;
  float captionDuration = 0;
  float captionClock = 0;
};

// A colour channel of 0..1 as a byte: 255 from 1 up, 0 from 0 down, otherwise rounded.
std::uint32_t ComicColourByte(float value);
// Four channels (red, green, blue, alpha) as an ARGB colour by the byte rule above.
std::uint32_t ComicColour(const float rgba[4]);

// One track of a slide, as the comic tables list it.
struct ComicTrackRow {
  int slide;
  int track;
  int animation;
  int frame;
  float t0, t1;
  float x0, y0, x1, y1;
  float scale0, scale1;
  float rotation0, rotation1;
  std::uint32_t colour0, colour1;
};

// One slide: the comic bank that holds its pictures and its caption.
struct ComicSlide {
  int bank;
  int captionString;
  float captionSeconds;
};

// One comic: its slides in order, its track rows (by slide) and the log line of each bank that
// fails to load.
struct ComicTable {
  const ComicSlide* slides;
  int slideCount;
  const ComicTrackRow* rows;
  int rowCount;
  // Log line when bank `bank` fails to load; indexed by the position in `failBanks`.
  const int* failBanks;
  const char* const* failMessages;
  int failCount;
};

struct ComicTables {
  ComicTable intro;
  ComicTable ending;
};

// The tables in use; null until a program registers its own.
const ComicTables* GetComicTables();
void SetComicTables(const ComicTables* tables);

// Sets slide `slide`'s tracks from `table` (rows of other slides are passed over; a row naming a
// track outside 0..19 is ignored) and its caption in white.
void SetComicSlide(CComic& comic, const ComicTable& table, int slide);
// The log line of a bank that fails to load, or a general line for a bank the table does not list.
const char* ComicBankFailMessage(const ComicTable& table, int bank);

// Game A's comics (data/brakmere/comic_tracks.cpp).
extern const ComicTables kBrakmereComicTables;
