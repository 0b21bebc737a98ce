// Game B's own steps of the shell: the loading screen's mesh step and the loading indicator, set
// in its edition's hooks.
#pragma once

// The loading screen's second mark: the morpher's texture, base mesh and key frames, the page
// meshes 48-51 with their buffers, textures 1 and 2, then the cursor.
void LoadAtMeshesMarkB();

// The loading indicator: six pieces of the loading picture light up one per second of the
// loading clock. Alpha (0-255) of piece `piece` for the clock.
int LoadingPieceAlpha(float loadingClock, int piece);
// Draws the indicator with the shared sprite (from the background's loading picture).
void RenderLoadingIndicator();

// The loading picture's pieces: source rectangle (left, top, right, bottom) and screen position.
struct LoadingPiece {
  int left, top, right, bottom;
  int x, y;
};
constexpr LoadingPiece kLoadingPieces[6] = {
    {0, 632, 82, 716, 314, 335},    {82, 632, 160, 714, 341, 339},  {166, 622, 266, 728, 364, 328},
    {267, 613, 377, 715, 378, 303}, {381, 631, 481, 714, 387, 277}, {495, 639, 577, 711, 390, 248},
};
