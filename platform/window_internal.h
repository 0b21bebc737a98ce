// Links the platform's windows to their SDL windows, for the graphics layer.
#pragma once

#include "platform/wintypes.h"

struct SDL_Window;
SDL_Window* PlatformGetSdlWindow(HWND hwnd);
