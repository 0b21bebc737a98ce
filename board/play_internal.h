// Small helpers shared by the play screen's update, piece motion, input and move scoring.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "platform/wintypes.h"

namespace play {

// Screen position of the centre of cell (x, y) and of a piece (the shake is not included).
void CellCentre(const CBoard& b, int x, int y, float out[2]);
void PieceCentre(const CBoard& b, const Piece& p, float out[2]);

// Glyphs of a text made of plain characters; empty without a string table.
std::vector<WORD> TextGlyphs(const std::string& text);

// A rising text particle of `text` at `position` (white, no acceleration, no rotation, fade-in 0,
// fade-out 0.2, layer 1).
void RisingText(const std::string& text, int font, const float position[2], float vy, float life,
                float scaleSpeed);

// Sets string `id` of the string table to the decimal digits of value.
void SetNumberString(int id, long long value);
// floor(v) as an integer, held within +-2e15.
long long ClampedFloor(double v);
// The diagonal wave in which the pieces shrink away at the end of a level; true once it is done.
bool PieceWave(CBoard& b, float dt);

// The mouse at (mx, my) is on the heads-up display's menu button (pressed, hovered and lit alike).
bool OverMenuButton(int mx, int my);

// Game A's timed play: the profile answered the timed-play question with yes.
bool TimedPlayOn();

// Sound `id` at pitch `factor` (kept by the sound for later plays), when sound is on.
void PlayPitched(int id, float factor);
// Stops sound `id` when it is playing.
void StopIfPlaying(int id);

}  // namespace play

// The play screen's calls into the shell around the board: the interface manager's tooltips and
// windows, hints, the pause, the background's zoom and the transition that leaves the level. They
// are gathered here so that the board's rules can run (and be tested) without the shell.
namespace play_shell {

bool DimmingWindowOpen();
// Shows tooltip `id` of the tooltip table; -1 hides it.
void ShowTooltip(int id);
void ClearTooltip();
void QueueHint(float delay, int id, bool force, bool dims);
// Shows first-sight hint `id`; with moveDown its window is shown 350 pixels lower; its arrow
// points at (arrowX, arrowY).
void ShowFirstSightHint(int id, bool moveDown, int arrowX, int arrowY);
void PauseGame();
// The background's zoom back to 1 (the board fades out with it).
void ResetBackZoom();
// Starts the page turn to the chapter map: arg 0 after a win, 1 after a time-up. closeInterface:
// with effects on, the transition skips its fade-in and every window is closed at once.
void LeaveToMap(int arg, bool closeInterface);

}  // namespace play_shell
