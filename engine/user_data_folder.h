// Where the player's files live. By the major Windows version:
//   6 and later: the common documents folder (made when missing); failing that the local
//                application data folder; failing that too "C:" with a log line.
//   5:           the local application data folder; failing that the fallback below.
//   below 5:     the common application data folder; failing that the fallback below.
// The edition's folder name is appended ("<found>\<name>\"). The fallback is "UserData\" beside the
// program.
#pragma once

#include <functional>

#include "platform/wintypes.h"

// What the choice asks of the system; tests replace it.
struct UserDataFolderSystem {
  std::function<DWORD()> majorVersion;  // GetVersionExW's major version, 0 when it fails
  // SHGetSpecialFolderPathW(nullptr, path, csidl, create)
  std::function<BOOL(WCHAR* path, int csidl, BOOL create)> specialFolder;
};
UserDataFolderSystem RealUserDataFolderSystem();

// Computes the folder (trailing backslash) into out (MAX_PATH units) from exeFolder and the
// edition's folder name; *fallback tells whether no special folder was found ("C:" or "UserData\"
// beside the program was taken). Touches
// no global and creates nothing (it may log the "Using C:" line). False when the path does not fit.
bool ComputeUserDataFolder(const UserDataFolderSystem& system, const WCHAR* exeFolder,
                           const WCHAR* folderName, WCHAR* out, bool* fallback);

// Start-up: sets g_userDataFolder from g_exeFolder and the edition, makes the folder (an existing
// one is fine) and formats g_tempFilePath as "%sdata.tmp". Only a folder inside a special folder
// is taken: when the choice ends on a fallback ("C:" or "UserData\" beside the program), when the
// path does not fit, or when the folder cannot be made, the folder stays empty, g_noUserDataFolder
// is set and a log line (to the standard error stream) says that nothing will be saved; the scratch
// file then lives in a private temporary folder (GetPrivateTempPathW).
void ChooseUserDataFolder();
void ChooseUserDataFolder(const UserDataFolderSystem& system);

// When the last ChooseUserDataFolder found no folder: tells the player in a message box (as a
// failed save is told) that nothing will be saved, and why. Once: a second call shows nothing.
void TellPlayerOfNoUserDataFolder();
