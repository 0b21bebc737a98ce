// The application shell's globals, read and written across the engine.
// Flags stored as a byte are `unsigned char` holding 0 or 1 (so they can be written to and read from
// the settings files byte for byte); plain ints and 16-bit words keep their width.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

class CSoundManager;
class CStringTable;

// Folders, each with a trailing backslash; empty until start-up fills them.
extern WCHAR g_exeFolder[MAX_PATH];
extern WCHAR g_userDataFolder[MAX_PATH];
// "%sdata.tmp" in the user-data folder.
extern WCHAR g_tempFilePath[MAX_PATH];
// True when start-up found no folder fit to keep the player's files in (no special folder, a path
// that does not fit, a folder that cannot be made): g_userDataFolder stays empty, nothing is saved
// and the log goes to the standard error stream.
extern bool g_noUserDataFolder;

extern CSoundManager* g_pSoundManager;  // made by InitSound, deleted by Cleanup
extern unsigned char g_soundOn;         // the sound manager started and every sound loaded
extern CStringTable* g_pStringTable;    // null when the string file is missing
extern unsigned char g_pauseWhenInactive;
extern unsigned char g_customCursor;
extern unsigned char g_systemCursorShown;
extern std::uint16_t g_deviceCaps;

extern int g_screenState;

// Mouse in client pixels and the two buttons' states: 0 up, 1 pressed, 2 held, 3 released.
extern int g_mouseX;
extern int g_mouseY;
extern int g_leftButton;
extern int g_rightButton;

// Set during the one frame in which their period elapsed.
extern unsigned char g_tick25ms;
extern unsigned char g_tick50ms;
extern unsigned char g_tick100ms;
extern unsigned char g_tick250ms;
extern unsigned char g_tick500ms;
extern unsigned char g_tick1s;

// Size of the work area of the device's monitor, published by every device change.
extern int g_workAreaWidth;
extern int g_workAreaHeight;
extern unsigned char g_fullScreen;
