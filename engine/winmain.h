// The program's entry: start-up, the main loop and shutdown, and the shell's small start-up steps.
#pragma once

#include "platform/wintypes.h"

// Runs the program with a Windows-style command line (the arguments only); returns the exit code.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int show);

// Puts the shell's globals into their start values, then loads the string table.
void LoadStringFile();
// Deletes the heap objects after the main loop: the sound manager, the string table, the profiles.
void Cleanup();
// After the settings are read: full screen when they ask for it; on a desktop of at most 800x600
// kept windowed, the custom cursor is forced on (with a log line).
void ApplyDesktopSizeRule(HRESULT (*toggleFullScreen)());
// Whether a DirectX version (major, minor, letter) is older than 9.0c.
bool IsDirectXTooOld(int major, int minor, WCHAR letter);
