// Game B's own parts of the board's rules and play screen: its lightning and reshuffle power-ups
// (the reshuffle plays frames of the key-frame figure) and its won state.
#pragma once

class CBoard;

// One frame of the running lightning: the bolts leave the lightning button, one every 0.1 s.
void UpdateLightningB(CBoard& board, float dt);
// One frame of the running reshuffle: the board shakes, flashes and recolours in a diagonal sweep.
void UpdateReshuffleB(CBoard& board, float dt);
// The reshuffle's glow and the figure in front of the board.
void RenderReshuffleB(CBoard& board, float time);

// One frame of the won state: the pieces wave away, then the board fades out and the results begin.
void UpdateWonB(CBoard& board, float dt);

