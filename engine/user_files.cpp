#include "engine/user_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/globals.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/user_data_folder.h"
#include "platform/win32.h"
#include "platform/winfile.h"

namespace {

// A file found unreadable (or another user's) in this run.
struct HeldFile {
  std::u16string path;
  int error = 0;      // why it could not be read
  bool told = false;  // the player was told that it is not saved
};

std::vector<HeldFile>& HeldFiles() {
  static std::vector<HeldFile> held;
  return held;
}

HeldFile* FindHeld(const WCHAR* path) {
  if (!path) return nullptr;
  for (HeldFile& held : HeldFiles())
    if (held.path == path) return &held;
  return nullptr;
}

void Hold(const WCHAR* path, int error) {
  if (FindHeld(path)) return;
  HeldFiles().push_back(HeldFile{path, error, false});
  LogMessage("%s cannot be read: it is left as it is and not written over (%s)\n", PathForLog(path).c_str(),
             FileErrorText(error).c_str());
}

// A save that failed and is to be made again.
struct DueSave {
  std::u16string path;
  std::u16string mode;
  std::function<bool(FILE*)> write;
  bool binary = false;
  std::vector<std::uint8_t> bytes;  // what a binary save writes
};

std::vector<DueSave>& DueSaves() {
  static std::vector<DueSave> due;
  return due;
}

std::vector<DueSave>::iterator FindDueSave(const WCHAR* path) {
  auto& due = DueSaves();
  return std::find_if(due.begin(), due.end(), [&](const DueSave& s) { return s.path == path; });
}

// Takes the due save of path out of the list; false when there is none.
bool TakeDueSave(const WCHAR* path, DueSave* out) {
  const auto it = FindDueSave(path);
  if (it == DueSaves().end()) return false;
  if (out) *out = std::move(*it);
  DueSaves().erase(it);
  return true;
}

// Whether the player was told that saves fail; cleared once every due save has gone through, so
// that a later failure is told again.
bool g_toldSaveFailure = false;

// The message box of a save that was not made: the file and what went wrong. The game goes on,
// unless the save was the player's quitting (g_quitting): then the box says what is lost.
void ShowUnsavedBox(const std::u16string& path, const std::string& what) {
  const std::string file = PathForLog(path.c_str());
  const std::u16string text =
      g_quitting ? FormatWide(
                       u"Your progress could not be saved: the file\n%S\n%S.\n\nThe game ends now: what you "
                       u"did since your progress was last saved is lost.",
                       file.c_str(), what.c_str())
                 : FormatWide(
                       u"Your progress cannot be saved: the file\n%S\n%S.\n\nYou can go on playing, but "
                       u"what you do from now on may be lost when the game ends.",
                       file.c_str(), what.c_str());
  MessageBoxW(nullptr, text.c_str(), u"ERROR !", MB_OK | MB_ICONERROR);
}

// A save that did not happen: one log line naming the file, the reason and what stands in the way,
// and, unless the player already knows that saves fail, a message box. In a folder that start-up
// found read-only, the box is the one about the folder, which the player sees once.
void ReportFailedSave(const std::u16string& path, int error, const std::u16string& inTheWay) {
  if (inTheWay.empty())
    LogMessage("Could not save %s: %s\n", PathForLog(path.c_str()).c_str(), FileErrorText(error).c_str());
  else
    LogMessage("Could not save %s: %s (in the way: %s)\n", PathForLog(path.c_str()).c_str(),
               FileErrorText(error).c_str(), PathForLog(inTheWay.c_str()).c_str());
  if (g_toldSaveFailure) return;
  g_toldSaveFailure = true;
  if (UserDataFolderIsReadOnly()) {
    TellPlayerOfNoUserDataFolder();
    return;
  }
  std::string what = "could not be written (" + ReasonInWords(error);
  if (!inTheWay.empty()) what += ": " + PathForLog(inTheWay.c_str());
  ShowUnsavedBox(path, what + ")");
}

// A save refused because the file there is held: logged each time, told once for each file.
void ReportHeldFile(HeldFile& held) {
  LogMessage("Could not save %s: the file there cannot be read (%s), so it is left as it is\n",
             PathForLog(held.path.c_str()).c_str(), FileErrorText(held.error).c_str());
  if (held.told) return;
  held.told = true;
  const std::string what =
      held.error == kErrorOtherUser
          ? std::string("belongs to another user, so the game does not write over it")
          : "cannot be read (" + ReasonInWords(held.error) + "), so the game does not write over it";
  ShowUnsavedBox(held.path, what);
}

// Why a write, flush, rename or close failed, from errno.
int LastError() {
  return errno ? errno : EIO;
}

// The result of a write that found the file there held.
constexpr int kHeld = -1;

// Writes path through a flushed temporary file renamed over it. 0 when the file is saved; kHeld
// when the file there cannot be read (it is held from then on); else the errno value of the step
// that failed, with *inTheWay naming the temporary's path when what stands there kept it from
// being made.
int WriteReplacing(const WCHAR* path, const WCHAR* mode, const std::function<bool(FILE*)>& write,
                   std::u16string* inTheWay) {
  // A file that is there must be readable before anything replaces it.
  UserFileStatus status = UserFileStatus::Missing;
  if (FILE* existing = OpenUserFile(path, u"rb", &status)) {
    std::fgetc(existing);
    status = CloseUserFile(path, existing);
  }
  if (status == UserFileStatus::Unreadable) return kHeld;
  // The temporary has the target's name with its last character replaced by '~': same folder,
  // same length (so it fits wherever the target fits) and never the name of a file we keep.
  WCHAR temp[MAX_PATH];
  if (wcscpy_s(temp, MAX_PATH, path) != 0) return ENAMETOOLONG;
  temp[wcslen(temp) - 1] = u'~';
  _wremove(temp);  // a leftover of an interrupted save
  errno = 0;
  FILE* file = _wfopen(temp, mode);
  if (!file) {
    const int error = LastError();
    if (error == EISDIR || error == ENXIO || error == ELOOP) *inTheWay = temp;
    _wremove(temp);  // made but not started (its first bytes could not be written)
    return error;
  }
  // The new content reaches the disk before the rename puts it in the old file's place, so that a
  // power cut leaves either the old file or the new one, never an empty one.
  int error = 0;
  errno = 0;
  if (!write(file) || std::ferror(file)) error = LastError();
  if (!error && FlushFileToDisk(file) != 0) error = LastError();
  if (std::fclose(file) != 0 && !error) error = LastError();
  if (!error && _wrename(temp, path) != 0) error = LastError();
  if (error) {
    _wremove(temp);
    return error;
  }
  // The rename itself lasts once the folder is on the disk. When that fails the new file is in
  // place but may not survive a power cut: said like any failed save.
  if (FlushFolderOfFileToDisk(path) != 0) return LastError();
  return 0;
}

// Makes one save. A held file is not written (and the save is not kept due: the hold lasts the
// run); a failure keeps the save due. True when the file is saved.
bool MakeSave(DueSave save) {
  if (HeldFile* held = FindHeld(save.path.c_str())) {
    ReportHeldFile(*held);
    return false;
  }
  std::u16string inTheWay;
  const int error = WriteReplacing(save.path.c_str(), save.mode.c_str(), save.write, &inTheWay);
  if (error == 0) return true;
  if (error == kHeld) {
    if (HeldFile* held = FindHeld(save.path.c_str())) ReportHeldFile(*held);
    return false;
  }
  ReportFailedSave(save.path, error, inTheWay);
  DueSaves().push_back(std::move(save));
  return false;
}

// A save went through: the folder takes writes, and once no save is due any more, a later failure
// is told again.
void SaveWentThrough() {
  UserDataFolderWasWritten();
  if (DueSaves().empty()) g_toldSaveFailure = false;
}

bool Save(const WCHAR* name, const WCHAR* suffix, DueSave save) {
  if (g_noUserDataFolder || !g_userDataFolder[0]) {
    // The player was told at start-up that nothing is kept; the log still says what was not.
    LogMessage("Could not save %s%s: there is no folder for the game's files\n",
               ToUtf8(name ? name : u"").c_str(), ToUtf8(suffix ? suffix : u"").c_str());
    TellPlayerOfNoUserDataFolder();
    return false;
  }
  WCHAR path[MAX_PATH];
  if (!UserDataPath(path, name, suffix)) {
    const std::u16string whole =
        std::u16string(g_userDataFolder) + (name ? name : u"") + (suffix ? suffix : u"");
    ReportFailedSave(whole, whole.size() >= MAX_PATH ? ENAMETOOLONG : EINVAL, u"");
    return false;
  }
  TakeDueSave(path, nullptr);  // this save replaces an older one that is still due
  save.path = path;
  if (!MakeSave(std::move(save))) return false;
  RetryDueSaves();
  SaveWentThrough();
  return true;
}

}  // namespace

void ReleaseUserFile(const WCHAR* path) {
  if (!path) return;
  auto& held = HeldFiles();
  held.erase(std::remove_if(held.begin(), held.end(), [&](const HeldFile& h) { return h.path == path; }),
             held.end());
}

void ReleaseAllUserFiles() {
  HeldFiles().clear();
  DueSaves().clear();
  g_toldSaveFailure = false;
}

bool UserDataPath(WCHAR (&path)[MAX_PATH], const WCHAR* name, const WCHAR* suffix) {
  path[0] = 0;
  if (!name || !suffix || !g_userDataFolder[0]) return false;
  for (const WCHAR* p = name; *p; ++p) {
    if (*p == u'/' || *p == u'\\' || *p < 0x20) return false;
    if (p[0] == u'.' && p[1] == u'.') return false;
  }
  return swprintf_s(path, MAX_PATH, u"%s%s%s", g_userDataFolder, name, suffix) >= 0;
}

FILE* OpenUserFile(const WCHAR* path, const WCHAR* mode, UserFileStatus* status) {
  UserFileStatus result = UserFileStatus::Unreadable;
  FILE* file = nullptr;
  if (path && path[0]) {
    errno = 0;
    file = _wfopen(path, mode);
    if (file && IsAnotherUsersFile(file)) {
      // Not the player's: not taken in, and not written over.
      std::fclose(file);
      file = nullptr;
      Hold(path, kErrorOtherUser);
    } else if (file) {
      result = UserFileStatus::Read;
    } else if (LastOpenFoundNoFile()) {
      result = UserFileStatus::Missing;
    } else {
      Hold(path, LastError());
    }
  }
  if (status) *status = result;
  return file;
}

UserFileStatus CloseUserFile(const WCHAR* path, FILE* file) {
  if (!file) return UserFileStatus::Unreadable;
  const bool failed = std::ferror(file) != 0;
  const int error = LastError();
  std::fclose(file);
  if (failed) {
    Hold(path, error);
    return UserFileStatus::Unreadable;
  }
  return UserFileStatus::Read;
}

bool IsUserFileHeld(const WCHAR* path) {
  return FindHeld(path) != nullptr;
}

UserFileBytes ReadUserFile(const WCHAR* path, std::size_t maxBytes) {
  UserFileBytes result;
  // A binary save of the file that is due is tried again; while it still fails, the file is what
  // the game last saved there, not what stands on the disk. (A due text save is read from the disk
  // as it stands.)
  const auto dueSave = path ? FindDueSave(path) : DueSaves().end();
  if (DueSave due; dueSave != DueSaves().end() && dueSave->binary && TakeDueSave(path, &due)) {
    std::vector<std::uint8_t> bytes = due.bytes;
    if (MakeSave(std::move(due))) {
      SaveWentThrough();
    } else if (FindDueSave(path) != DueSaves().end()) {
      bytes.resize(std::min(bytes.size(), maxBytes));
      result.status = UserFileStatus::Read;
      result.bytes = std::move(bytes);
      return result;
    }
  }
  FILE* file = OpenUserFile(path, u"rb", &result.status);
  if (!file) return result;
  std::vector<std::uint8_t> bytes(maxBytes);
  const std::size_t got = maxBytes ? std::fread(bytes.data(), 1, maxBytes, file) : 0;
  result.status = CloseUserFile(path, file);
  if (result.status == UserFileStatus::Read) {
    bytes.resize(got);
    result.bytes = std::move(bytes);
  }
  return result;
}

bool SaveUserFile(const WCHAR* name, const WCHAR* suffix, const WCHAR* mode,
                  std::function<bool(FILE*)> write) {
  DueSave save;
  save.mode = mode;
  save.write = std::move(write);
  return Save(name, suffix, std::move(save));
}

bool SaveUserBytes(const WCHAR* name, const WCHAR* suffix, std::vector<std::uint8_t> bytes) {
  DueSave save;
  save.mode = u"wb";
  save.binary = true;
  save.write = [bytes](FILE* file) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  };
  save.bytes = std::move(bytes);
  return Save(name, suffix, std::move(save));
}

void RetryDueSaves() {
  std::vector<DueSave> due = std::move(DueSaves());
  DueSaves().clear();
  for (DueSave& save : due) MakeSave(std::move(save));
}

std::vector<std::u16string> DueSavesForTests() {
  std::vector<std::u16string> paths;
  for (const DueSave& save : DueSaves()) paths.push_back(save.path);
  return paths;
}

void DeleteUserFile(const WCHAR* name, const WCHAR* suffix) {
  WCHAR path[MAX_PATH];
  if (!UserDataPath(path, name, suffix)) return;
  TakeDueSave(path, nullptr);
  ReleaseUserFile(path);
  DeleteFileW(path);
}

std::string ReasonInWords(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EFBIG:
      return "the file would be larger than the system allows";
    case EISDIR:
      return "a folder is in the way";
    case ENXIO:
      return "something that is not a file is in the way";
    case ELOOP:
      return "a link is in the way";
    case EACCES:
    case EPERM:
      return "no permission";
    case EROFS:
      return "the disk is read-only";
    case ENAMETOOLONG:
      return "its path is too long";
    case ENOENT:
      return "a folder on its path is missing";
    case ENOTDIR:
      return "a file is in the way of a folder on its path";
    case EIO:
      return "the disk reports an error";
    case EMFILE:
    case ENFILE:
      return "too many files are open";
    case EINVAL:
      return "it is not a name a file can have";
    case kErrorOtherUser:
      return "it belongs to another user";
    default:
      return FileErrorText(error);
  }
}
