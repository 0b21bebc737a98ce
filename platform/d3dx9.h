// The D3DX subset the games use: maths, textures and the sprite.
#pragma once

#include "platform/d3dx9math.h"
#include "platform/d3dx9sprite.h"
#include "platform/d3dx9tex.h"
