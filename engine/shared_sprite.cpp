#include "engine/shared_sprite.h"

ID3DXSprite* g_pSprite = nullptr;
const D3DXVECTOR3 g_zeroVector(0.0f, 0.0f, 0.0f);

D3DXMATRIX g_identityMatrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f);

ScreenVertex g_screenQuad[4] = {{0.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f},
                                {800.0f, 0.0f, 0.0f, 1.0f, 0, 0.78125f, 0.0f},
                                {0.0f, 600.0f, 0.0f, 1.0f, 0, 0.0f, 0.5859375f},
                                {800.0f, 600.0f, 0.0f, 1.0f, 0, 0.78125f, 0.5859375f}};
