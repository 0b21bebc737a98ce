// Game B's play-screen drawing where it differs from game A's: the heads-up display along the top
// and bottom edges, and the results panel with the animated figure.
#pragma once

class CBoard;

// The HUD: the top bar with the score, caption and artefact, the progress bar down the left edge,
// and the bottom bar with the power-up buttons, the combo lamps and the menu button. Nothing in
// level state Results. The board fade slides the top bar 170 pixels up, the progress bar 560
// pixels down and the bottom bar 150 to 330 pixels down.
void RenderHudB(CBoard& board, float time);

// The results panel drawn in place of the board: the veil, the frame, the two lanterns closing in,
// the table and, in step 3, the prompt. a: the panel's fade, 0 to 1.
void RenderResultsPanelB(CBoard& board, float a, float time);

// The figure over the results panel, last in the frame: scaled by 0.8 a, turned a little about
// the vertical axis and set at the panel's lower right.
void RenderResultsFigureB(CBoard& board, float a);
