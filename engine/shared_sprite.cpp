#include "engine/shared_sprite.h"

ID3DXSprite* g_pSprite = nullptr;
const D3DXVECTOR3 g_zeroVector(0.0f, 0.0f, 0.0f);
