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
  DWORD major = system.majorVersion ? system.majorVersion() : 0;
  auto lookup = [&](int csidl, BOOL create) {
    found[0] = 0;
    return system.specialFolder && system.specialFolder(found, csidl, create);
  };
  if (major >= 6) {
    if (!lookup(CSIDL_COMMON_DOCUMENTS, TRUE) && !lookup(CSIDL_LOCAL_APPDATA, FALSE)) {
      LogMessage("Failed on SHGetSpecialFolderPath CSIDL_LOCAL_APPDATA. Using C:\n");
      wcscpy_s(found, MAX_PATH, u"C:");
    }
  } else if (!lookup(major == 5 ? CSIDL_LOCAL_APPDATA : CSIDL_COMMON_APPDATA, FALSE)) {
    useFallback = true;
  }
  if (fallback) *fallback = useFallback;
  int n = useFallback ? swprintf_s(out, MAX_PATH, u"%sUserData\\", exeFolder)
                      : swprintf_s(out, MAX_PATH, u"%s\\%s\\", found, folderName);
  return n >= 0;
}

void ChooseUserDataFolder(const UserDataFolderSystem& system) {
  bool fallback = false;
  if (!ComputeUserDataFolder(system, g_exeFolder, Edition().dataFolderName, g_userDataFolder, &fallback)) {
    g_userDataFolder[0] = 0;
  }
  g_userDataFallback = fallback;
  if (g_userDataFolder[0]) CreateDirectoryW(g_userDataFolder, nullptr);
  swprintf_s(g_tempFilePath, MAX_PATH, u"%sdata.tmp", g_userDataFolder);
}

void ChooseUserDataFolder() {
  ChooseUserDataFolder(RealUserDataFolderSystem());
}
