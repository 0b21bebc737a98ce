// The interface's use of game B's 3D figure (the morpher): its dialogue speaker 2 and the
// figure views of its hint windows start, advance and draw it through these.
#pragma once

#include "platform/d3d9.h"
#include "platform/d3dx9math.h"

// Starts the figure's tween between two key frames.
void FigureSetFramePair(int from, int to);
// Advances the figure by dt seconds.
void FigureUpdate(float dt);
// The world transform that shows the figure at `scale`, turned by `turn` radians about its upright
// axis, with the middle of the room it takes in all its poses on (x, y) of the 800x600 picture,
// so that it stands within a glow drawn there.
D3DXMATRIX FigureWorldAt(float x, float y, float scale, float turn);
// Draws the figure with the page-turn camera under the world transform and its own texture, then
// puts the 2D render states back.
void FigureRender(IDirect3DDevice9* device, const D3DXMATRIX& world);
