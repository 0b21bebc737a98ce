/*
 * Defines the shell globals declared in engine/globals.h. Each one starts at zero, false, null or
 * an empty path, and start-up, the input handlers, the frame move and device changes write them
 * later.
 */
#include "engine/globals.h"

WCHAR g_exeFolder[MAX_PATH] = {};
WCHAR g_userDataFolder[MAX_PATH] = {};
WCHAR g_tempFilePath[MAX_PATH] = {};
bool g_noUserDataFolder = false;

CSoundManager* g_pSoundManager = nullptr;
unsigned char g_soundOn = 0;
CStringTable* g_pStringTable = nullptr;
unsigned char g_pauseWhenInactive = 0;
unsigned char g_customCursor = 0;
unsigned char g_systemCursorShown = 0;
std::uint16_t g_deviceCaps = 0;

int g_screenState = 0;

int g_mouseX = 0;
int g_mouseY = 0;
int g_leftButton = 0;
int g_rightButton = 0;

unsigned char g_tick25ms = 0;
unsigned char g_tick50ms = 0;
unsigned char g_tick100ms = 0;
unsigned char g_tick250ms = 0;
unsigned char g_tick500ms = 0;
unsigned char g_tick1s = 0;

int g_workAreaWidth = 0;
int g_workAreaHeight = 0;
unsigned char g_fullScreen = 0;
