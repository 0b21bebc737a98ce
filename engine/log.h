// The error log: "error.log" in the user-data folder (in the current directory until the folder is
// chosen), 8-bit text appended in text mode, so "\n" becomes CR LF. Each call opens the file, writes
// one record - the time of day "HH:MM:SS", a tab, the message - and closes it. No line break is
// added: messages bring their own. When start-up found no user-data folder (g_noUserDataFolder),
// when the file cannot be opened or written, or when it is not the player's alone (another user's,
// or one that other names lead to as well), the record goes to the standard error stream. A link
// planted at the log's path is never followed.
#pragma once

#include <string>

#include "platform/wintypes.h"

// printf-style; the format is always the program's own text.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Windows wide printf conventions (platform/winfile.h); the formatted text is written as 8-bit
// characters (non-ASCII as '?').
void LogMessageW(const WCHAR* format, ...);
// Log a text as it is (file names, text read from files): never used as a format.
void LogText(const char* text);
void LogTextW(const WCHAR* text);

// A file's path (the program's own form, with backslashes) as the system writes it, for a log line
// or a message box: "/home/ann/.local/share/TheVorlBrakmereQuessit/settings.dat", in UTF-8. Log
// it through LogMessage's %s, which keeps its characters as they are.
std::string PathForLog(const WCHAR* path);
