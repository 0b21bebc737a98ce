// Where the player's files live. By the major Windows version:
//   6 and later: the common documents folder (made when missing); failing that the local
//                application data folder; failing that too "C:" with a log line.
//   5:           the local application data folder; failing that the fallback below.
//   below 5:     the common application data folder; failing that the fallback below.
// The edition's folder name is appended ("<found>\<name>\"). The fallback is "UserData\" beside the
// program.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

// What the choice asks of the system; tests replace it.
struct UserDataFolderSystem {
  std::function<DWORD()> majorVersion;  // GetVersionExW's major version, 0 when it fails
  // SHGetSpecialFolderPathW(nullptr, path, csidl, create); on failure errno says why and path may
  // name the folder that could not be made.
  std::function<BOOL(WCHAR* path, int csidl, BOOL create)> specialFolder;
};
UserDataFolderSystem RealUserDataFolderSystem();

// Why the first special-folder lookup failed: the folder the system could not make (empty when it
// named none) and the errno value it left.
struct UserDataFolderLookupFailure {
  std::u16string folder;
  int error = 0;
};

// Computes the folder (trailing backslash) into out (MAX_PATH units) from exeFolder and the
// edition's folder name; *fallback tells whether no special folder was found ("C:" or "UserData\"
// beside the program was taken), and *failure (when given) why the first lookup failed. Touches no
// global and creates nothing (it may log the "Using C:" line). False when the path does not fit.
bool ComputeUserDataFolder(const UserDataFolderSystem& system, const WCHAR* exeFolder,
                           const WCHAR* folderName, WCHAR* out, bool* fallback,
                           UserDataFolderLookupFailure* failure = nullptr);

// Start-up: sets g_userDataFolder from g_exeFolder and the edition, makes the folder (an existing
// one is fine) and formats g_tempFilePath as "%sdata.tmp". A folder of the player's that others may
// use (made by an older build under a lax umask) is made private, with a log line that says the
// permissions it has then; a file system that refuses or ignores the change (a FAT drive) keeps the
// folder as it is, and it is used. Only a folder inside a special folder is taken, and only one
// that can hold every file the game keeps: when the choice ends on a fallback ("C:" or "UserData\"
// beside the program), when the paths of the files in the folder would not fit a path, or when the
// folder cannot be made or read or is another user's, the folder stays empty, g_noUserDataFolder is
// set and a log line (to the standard error stream) says that nothing will be saved and why; the
// scratch file then lives in a private temporary folder (GetPrivateTempPathW). A folder that can be
// read but not written (a read-only mount) is taken: the player's files are read from it, saves are
// tried (each failure logged), the scratch file lives in the private temporary folder, and a log line
// says that nothing will be saved.
void ChooseUserDataFolder();
void ChooseUserDataFolder(const UserDataFolderSystem& system);

// When the last ChooseUserDataFolder found no folder, or one that cannot be written: tells the
// player in a message box (as a failed save is told) that nothing will be saved, and why. Once: a
// second call shows nothing.
void TellPlayerOfNoUserDataFolder();

// True while the folder the last ChooseUserDataFolder took cannot be written: a failed save is not
// told on its own then (the player hears of the folder instead, once). UserDataFolderWasWritten
// (a save went through) ends it.
bool UserDataFolderIsReadOnly();
void UserDataFolderWasWritten();

// The length of the longest name of a file the game keeps in the user-data folder: the save of a
// profile with a name of the longest length the profile list keeps, or the longest fixed file
// (their temporaries are as long).
int LongestUserFileName();
