// Reading and writing the player's files in the user-data folder (profiles, saves, settings,
// high scores). Every file is opened for one operation and closed at once. Writes go to a
// temporary file beside the target that is flushed to the disk and then renamed over it, so a save
// interrupted half-way, or cut by a power loss, never replaces the previous file with a partial or
// empty one.
//
// Only a file that is not there is "missing". A file that is there but cannot be read (no
// permission, an I/O error, a folder in its place) or that belongs to another user is held: one
// log line names it, the game runs on defaults in memory, and no write replaces it while the
// program runs, since what memory holds then is not the player's data.
//
// No save is dropped without a word. A save that cannot be made (a full disk, a folder in the
// way, a held file, a path that cannot be formed) logs one line naming the file and the reason,
// and the player is told in a message box: once while saves keep failing (again after they have
// all gone through), and once for each held file; in a folder that cannot be written, once about
// the folder. A save that failed stays due: it is made again, with what it was to write, after the
// next save that goes through (or that a read of its file makes) and at the program's end, until it
// succeeds or a newer save of the same file replaces it; until then, reading the file gives what the
// save was to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// Formats "<user-data folder><name><suffix>" into path. False (path emptied) when there is no
// user-data folder, when the result does not fit MAX_PATH, or when name could leave the folder
// (a path separator, "..", a control character): such a path is never opened.
bool UserDataPath(WCHAR (&path)[MAX_PATH], const WCHAR* name, const WCHAR* suffix);

enum class UserFileStatus {
  Read,        // opened and read to the end (or to the size asked for)
  Missing,     // no such file
  Unreadable,  // there, but it could not be opened or read, or it is another user's: held
};

struct UserFileBytes {
  UserFileStatus status = UserFileStatus::Missing;
  std::vector<std::uint8_t> bytes;  // what was read; empty unless status is Read
};

// Reads at most maxBytes from the start of a binary file. A path that cannot be built (empty)
// counts as Unreadable. While a save of the file is due (it failed), it is made again first; when
// it still fails, what that save was to write is given as the file's content.
UserFileBytes ReadUserFile(const WCHAR* path, std::size_t maxBytes);

// Opens a user file for reading in mode ("rb", "rt,ccs=UNICODE"). Null when it cannot be opened,
// with *status Missing or Unreadable (then held); *status is Read otherwise. A file opened here is
// closed with CloseUserFile.
FILE* OpenUserFile(const WCHAR* path, const WCHAR* mode, UserFileStatus* status);
// Closes a file from OpenUserFile. Returns Read, or Unreadable (the file is held) when a read
// failed with an error rather than at the end of the file.
UserFileStatus CloseUserFile(const WCHAR* path, FILE* file);

// True while the file at path is held: it was found unreadable and must not be replaced.
bool IsUserFileHeld(const WCHAR* path);
// Ends the hold on a file whose whole content is in memory again (or that is now missing), so
// that the next save may write it. Reading part of a held file (a score) does not end the hold.
void ReleaseUserFile(const WCHAR* path);
// Ends every hold, forgets every due save and what the player was told, as at program start (for
// tests that run several starts in one process).
void ReleaseAllUserFiles();

// Saves "<user-data folder><name><suffix>": write (which must carry what it writes with it, as it
// may run again later) fills a temporary file opened with mode ("wb" or "wt,ccs=UNICODE"), which is
// flushed to the disk and renamed over the file; then the folder is flushed. write returns false
// when a write failed. True when the file is saved. Otherwise the file is left as it was and the
// failure is logged and told (see the top of this file); a failed write, flush or rename keeps
// the save due. After a save that goes through, the saves still due are made again.
bool SaveUserFile(const WCHAR* name, const WCHAR* suffix, const WCHAR* mode,
                  std::function<bool(FILE*)> write);
// SaveUserFile for a block of bytes ("wb"); while such a save is due, reads of the file give bytes.
bool SaveUserBytes(const WCHAR* name, const WCHAR* suffix, std::vector<std::uint8_t> bytes);

// Makes every save that is due again (the program's end, and after a save that went through).
void RetryDueSaves();
// The paths of the saves that are due, oldest first (tests).
std::vector<std::u16string> DueSavesForTests();

// Deletes "<user-data folder><name><suffix>"; a save of it that is due is dropped, a hold on it
// ends. A missing file is no failure.
void DeleteUserFile(const WCHAR* name, const WCHAR* suffix);

// The reason for errno value error (or kErrorOtherUser) in words a player can act on: "the disk is
// full", "a folder is in the way", "no permission", ...
std::string ReasonInWords(int error);

// Little-endian helpers for the record layouts.
inline std::int32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void WriteLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
