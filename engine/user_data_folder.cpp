#include "engine/user_data_folder.h"

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/log.h"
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
                           const WCHAR* folderName, WCHAR* out, bool* fallback) {
  WCHAR found[MAX_PATH] = {};
  bool useFallback = false;
  bool driveFallback = false;
  DWORD major = system.majorVersion ? system.majorVersion() : 0;
  auto lookup = [&](int csidl, BOOL create) {
    found[0] = 0;
    return system.specialFolder && system.specialFolder(found, csidl, create);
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
  int n = useFallback ? swprintf_s(out, MAX_PATH, u"%sUserData\\", exeFolder)
                      : swprintf_s(out, MAX_PATH, u"%s\\%s\\", found, folderName);
  return n >= 0;
}

namespace {

// What the player is told when no folder could be had; empty when one was.
std::u16string g_noFolderText;

}  // namespace

void ChooseUserDataFolder(const UserDataFolderSystem& system) {
  g_noFolderText.clear();
  // Until a folder is taken, the choice's own log lines go to the standard error stream.
  g_noUserDataFolder = true;
  bool fallback = false;
  const bool fits =
      ComputeUserDataFolder(system, g_exeFolder, Edition().dataFolderName, g_userDataFolder, &fallback);
  // Only a folder inside a special folder the system reported is used. The fallbacks of the table
  // ("C:" or "UserData\" beside the program) lie outside the user's data folder; a path that does
  // not fit is never cut; a folder that cannot be made holds nothing. In each case the game runs
  // without saving, and says so.
  const char* problem = nullptr;
  if (!fits) {
    problem = "does not fit in a path";
  } else if (fallback) {
    problem = "could not be found";
  } else {
    CreateDirectoryW(g_userDataFolder, nullptr);
    const DWORD attributes = GetFileAttributesW(g_userDataFolder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      problem = "cannot be made";
  }
  if (problem) {
    const std::string folder = fits && !fallback ? PathForLog(g_userDataFolder) : std::string();
    g_noFolderText =
        folder.empty()
            ? FormatWide(u"Your progress cannot be saved: the folder for the game's files %S.", problem)
            : FormatWide(u"Your progress cannot be saved: the folder for the game's files\n%S\n%S.",
                         folder.c_str(), problem);
    g_noFolderText +=
        u"\n\nYou can play, but profiles, progress, settings and high scores will not be kept when the "
        u"game ends.";
    g_userDataFolder[0] = 0;
    // The scratch copy of pack entries is no player's file: it goes to a private temporary folder,
    // so the game still runs.
    WCHAR temp[MAX_PATH];
    g_tempFilePath[0] = 0;
    if (GetPrivateTempPathW(MAX_PATH, temp) > 0) swprintf_s(g_tempFilePath, MAX_PATH, u"%sdata.tmp", temp);
    LogMessage("The user-data folder %s: profiles, progress, settings and high scores will not be saved\n",
               problem);
    return;
  }
  g_noUserDataFolder = false;
  swprintf_s(g_tempFilePath, MAX_PATH, u"%sdata.tmp", g_userDataFolder);
}

void ChooseUserDataFolder() {
  ChooseUserDataFolder(RealUserDataFolderSystem());
}

void TellPlayerOfNoUserDataFolder() {
  if (g_noFolderText.empty()) return;
  const std::u16string text = std::move(g_noFolderText);
  g_noFolderText.clear();
  MessageBoxW(nullptr, text.c_str(), u"ERROR !", MB_OK | MB_ICONERROR);
}
