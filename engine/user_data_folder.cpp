#include "engine/user_data_folder.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/user_files.h"
#include "platform/win32.h"
#include "platform/winfile.h"

UserDataFolderSystem RealUserDataFolderSystem() {
  UserDataFolderSystem system;
  system.majorVersion = [] {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) ? info.dwMajorVersion : DWORD{0};
  };
  system.specialFolder = [](WCHAR* path, int csidl, BOOL create) {
    return SHGetSpecialFolderPathW(nullptr, path, csidl, create);
  };
  return system;
}

bool ComputeUserDataFolder(const UserDataFolderSystem& system, const WCHAR* exeFolder,
                           const WCHAR* folderName, WCHAR* out, bool* fallback,
                           UserDataFolderLookupFailure* failure) {
  WCHAR found[MAX_PATH] = {};
  bool useFallback = false;
  bool driveFallback = false;
  DWORD major = system.majorVersion ? system.majorVersion() : 0;
  if (failure) *failure = UserDataFolderLookupFailure{};
  auto lookup = [&](int csidl, BOOL create) {
    found[0] = 0;
    errno = 0;
    if (system.specialFolder && system.specialFolder(found, csidl, create)) return true;
    // The first failure says the most: the later lookups ask for less (nothing is made).
    if (failure && !failure->error) {
      failure->error = errno ? errno : ENOENT;
      failure->folder = found;
    }
    return false;
  };
  if (major >= 6) {
    if (!lookup(CSIDL_COMMON_DOCUMENTS, TRUE) && !lookup(CSIDL_LOCAL_APPDATA, FALSE)) {
      LogMessage("Failed on SHGetSpecialFolderPath CSIDL_LOCAL_APPDATA. Using C:\n");
      wcscpy_s(found, MAX_PATH, u"C:");
      driveFallback = true;
    }
  } else if (!lookup(major == 5 ? CSIDL_LOCAL_APPDATA : CSIDL_COMMON_APPDATA, FALSE)) {
    useFallback = true;
  }
  if (fallback) *fallback = useFallback || driveFallback;
  // A special folder that is a root ends in its separator already: no second one.
  const std::size_t length = wcslen(found);
  const WCHAR* separator = length > 0 && found[length - 1] == u'\\' ? u"" : u"\\";
  int n = useFallback ? swprintf_s(out, MAX_PATH, u"%sUserData\\", exeFolder)
                      : swprintf_s(out, MAX_PATH, u"%s%s%s\\", found, separator, folderName);
  return n >= 0;
}

int LongestUserFileName() {
  int longest = 0;
  for (const WCHAR* name : {u"users.dat", u"settings.dat", u"hs.dat", u"error.log", u"data.tmp"})
    longest = std::max(longest, static_cast<int>(wcslen(name)));
  return std::max(longest, Edition().profileNameChars + static_cast<int>(wcslen(u".sav")));
}

namespace {

// What the player is told when no folder could be had, or when the one taken cannot be written;
// empty when there is nothing to tell (or it was told).
std::u16string g_noFolderText;
// The folder taken cannot be written, and no save has gone through since.
bool g_folderReadOnly = false;

// The scratch copy of pack entries is no player's file: when the folder cannot take it, it goes to
// a private temporary folder, so that the game still runs.
void ScratchFileInPrivateTemp() {
  WCHAR temp[MAX_PATH];
  g_tempFilePath[0] = 0;
  if (GetPrivateTempPathW(MAX_PATH, temp) > 0) swprintf_s(g_tempFilePath, MAX_PATH, u"%sdata.tmp", temp);
}

// Logs what became of a folder that others could use.
void LogPrivateChange(const PrivateFolderState& state) {
  if (!state.openMode) return;
  const std::string folder = PathForLog(g_userDataFolder);
  if (state.changeError)
    LogMessage(
        "The user-data folder %s is open to others (permissions %03o): it could not be made the player's "
        "alone (%s), and is used with permissions %03o\n",
        folder.c_str(), state.openMode, FileErrorText(state.changeError).c_str(), state.modeReached);
  else if (state.modeReached & 077)
    LogMessage(
        "The user-data folder %s was open to others (permissions %03o): the change to the player's alone was "
        "taken but left permissions %03o\n",
        folder.c_str(), state.openMode, state.modeReached);
  else
    LogMessage(
        "The user-data folder %s was open to others (permissions %03o): it is now the player's alone "
        "(%03o)\n",
        folder.c_str(), state.openMode, state.modeReached);
}

}  // namespace

void ChooseUserDataFolder(const UserDataFolderSystem& system) {
  g_noFolderText.clear();
  g_folderReadOnly = false;
  // Until a folder is taken, the choice's own log lines go to the standard error stream.
  g_noUserDataFolder = true;
  bool fallback = false;
  UserDataFolderLookupFailure failure;
  const bool fits = ComputeUserDataFolder(system, g_exeFolder, Edition().dataFolderName, g_userDataFolder,
                                          &fallback, &failure);
  // Only a folder inside a special folder the system reported is used. The fallbacks of the table
  // ("C:" or "UserData\" beside the program) lie outside the user's data folder; a path that does
  // not fit is never cut; a folder that cannot be made or read, or is another user's, holds nothing.
  // In each case the game runs without saving, and says so.
  std::string problem;         // what is wrong with the folder, for the log and the box
  std::u16string namedFolder;  // the folder the box names; empty when none can be named
  PrivateFolderState state;
  if (!fits) {
    problem = "does not fit in a path";
  } else if (fallback && !failure.folder.empty()) {
    // The system named the folder but could not make it (or one of its parents).
    namedFolder = failure.folder;
    problem = "cannot be made (" + ReasonInWords(failure.error) + ")";
  } else if (fallback) {
    problem = "could not be found";
  } else if (static_cast<int>(wcslen(g_userDataFolder)) + LongestUserFileName() > MAX_PATH - 1) {
    // Every file the game keeps must fit a path, a profile with the longest name included: a folder
    // whose files would not fit is refused as a whole, rather than losing some saves.
    namedFolder = g_userDataFolder;
    problem = "is too long a path for the game's files";
  } else if (const int error = MakePrivateFolderW(g_userDataFolder, &state)) {
    namedFolder = g_userDataFolder;
    const bool exists = GetFileAttributesW(g_userDataFolder) != INVALID_FILE_ATTRIBUTES;
    problem = error == kErrorOtherUser ? std::string("belongs to another user")
              : error == ENOTDIR       ? std::string("cannot be made (a file is in its place)")
              : exists                 ? "cannot be read (" + ReasonInWords(error) + ")"
                                       : "cannot be made (" + ReasonInWords(error) + ")";
  }
  if (!problem.empty()) {
    const std::string folder = PathForLog(namedFolder.c_str());
    g_noFolderText =
        folder.empty()
            ? FormatWide(u"Your progress cannot be saved: the folder for the game's files %S.",
                         problem.c_str())
            : FormatWide(u"Your progress cannot be saved: the folder for the game's files\n%S\n%S.",
                         folder.c_str(), problem.c_str());
    g_noFolderText +=
        u"\n\nYou can play, but profiles, progress, settings and high scores will not be kept when the "
        u"game ends.";
    g_userDataFolder[0] = 0;
    ScratchFileInPrivateTemp();
    if (folder.empty())
      LogMessage("The user-data folder %s: profiles, progress, settings and high scores will not be saved\n",
                 problem.c_str());
    else
      LogMessage(
          "The user-data folder %s %s: profiles, progress, settings and high scores will not be saved\n",
          folder.c_str(), problem.c_str());
    return;
  }
  g_noUserDataFolder = false;
  LogPrivateChange(state);
  if (state.writeError) {
    // A folder that can be read but not written (a read-only mount): what the player kept there is
    // read, and each save is still tried (and logged when it fails), but the player is told now, once,
    // that nothing will be kept.
    g_folderReadOnly = true;
    const std::string folder = PathForLog(g_userDataFolder);
    g_noFolderText = FormatWide(
        u"Your progress cannot be saved: the folder for the game's files\n%S\ncannot be written (%S).\n\nYou "
        u"can play with your profiles, progress, settings and high scores as they are, but what changes will "
        u"not be kept when the game ends.",
        folder.c_str(), ReasonInWords(state.writeError).c_str());
    ScratchFileInPrivateTemp();
    LogMessage(
        "The user-data folder %s cannot be written (%s): profiles, progress, settings and high scores are "
        "read from it but will not be saved\n",
        folder.c_str(), FileErrorText(state.writeError).c_str());
    return;
  }
  swprintf_s(g_tempFilePath, MAX_PATH, u"%sdata.tmp", g_userDataFolder);
}

void ChooseUserDataFolder() {
  ChooseUserDataFolder(RealUserDataFolderSystem());
}

bool UserDataFolderIsReadOnly() {
  return g_folderReadOnly;
}

void UserDataFolderWasWritten() {
  g_folderReadOnly = false;
  g_noFolderText.clear();
}

void TellPlayerOfNoUserDataFolder() {
  if (g_noFolderText.empty()) return;
  const std::u16string text = std::move(g_noFolderText);
  g_noFolderText.clear();
  MessageBoxW(nullptr, text.c_str(), u"ERROR !", MB_OK | MB_ICONERROR);
}
