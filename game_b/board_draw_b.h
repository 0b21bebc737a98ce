// Game B's play-screen drawing where it differs from game A's: the heads-up display along the top
// and bottom edges, and the animated figure over the results panel.
#pragma once

class CBoard;

// The HUD: the top bar with the score, caption and artefact, the progress bar down the left edge,
// and the bottom bar with the power-up buttons, the combo lamps and the menu button. Nothing in
// level state Results. The board fade slides the top bar 170 pixels up, the progress bar 560
// pixels down and the bottom bar 150 to 330 pixels down.
void RenderHudB(CBoard& board, float time);

// The figure over the results panel, last in the frame: scaled by 0.8 a, turned a little about
// the vertical axis and set at the panel's lower right.
void RenderResultsFigureB(CBoard& board, float a);
