// The shell's handler of interface events: where the menus take effect (profiles, options, high
// scores, the timed-play question, the pause window's choices and quitting). The interface
// manager calls it synchronously from its update and its key hooks; it may open windows, mark
// them closing, start transitions, save files and post the quit message.
#pragma once

#include "engine/interface_manager.h"
#include "engine/interface_tables.h"

// Acts on kinds 0 (button or image), 1 (timed window ended), 3 (slider) and 4 (check box); the
// others, game B's counter button (kind 8) among them, are ignored. Always 0, which lets a
// counter button count on.
int OnInterfaceEvent(InterfaceEvent event);

// Opens a catalogue window the way the menus do: dims the screen, takes input, fades in and out,
// not timed; a sliding window rises 200 pixels into place and sinks away when it closes. Null
// when the running game has no such layout.
CInterfaceWindow* OpenMenuWindow(InterfaceLayout layout, bool slide);

// Gives the open options window the current settings: the sliders the volumes (rounded up), the
// boxes full screen, custom cursor and effects off.
void FillOptionsWindow();

// The profile list's refresh: its chosen row is the current profile, its row count the number of
// profiles, and Delete is disabled while at most one profile remains.
void RefreshProfileList();

// True on a small desktop: a work area of at most 800 by 600 while the game runs in a window.
bool IsSmallDesktop();
