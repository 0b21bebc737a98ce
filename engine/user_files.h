// Reading and writing the player's files in the user-data folder (profiles, saves, settings,
// high scores). Every file is opened for one operation and closed at once. Writes go to a
// temporary file beside the target that is flushed to the disk and then renamed over it, so a save
// interrupted half-way, or cut by a power loss, never replaces the previous file with a partial or
// empty one.
//
// Only a file that is not there is "missing". A file that is there but cannot be read (no
// permission, an I/O error, a folder in its place) is held: one log line names it, the game runs
// on defaults in memory, and no write replaces it while the program runs, since what memory
// holds then is not the player's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/wintypes.h"

// Formats "<user-data folder><name><suffix>" into path. False (path emptied) when there is no
// user-data folder, when the result does not fit MAX_PATH, or when name could leave the folder
// (a path separator, "..", a control character): such a path is never opened.
bool UserDataPath(WCHAR (&path)[MAX_PATH], const WCHAR* name, const WCHAR* suffix);

enum class UserFileStatus {
  Read,        // opened and read to the end (or to the size asked for)
  Missing,     // no such file
  Unreadable,  // there, but it could not be opened or read: held (see the top of this file)
};

struct UserFileBytes {
  UserFileStatus status = UserFileStatus::Missing;
  std::vector<std::uint8_t> bytes;  // what was read; empty unless status is Read
};

// Reads at most maxBytes from the start of a binary file. A path that cannot be built (empty)
// counts as Unreadable.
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
// Ends every hold and forgets that the player was told of a failed save, as at program start (for
// tests that run several starts in one process).
void ReleaseAllUserFiles();

// Opens a temporary file beside path with mode ("wb" or "wt,ccs=UNICODE"), lets write fill it,
// flushes it to the disk, renames it over path and flushes the folder. write returns false when a
// write failed; then, or when the temporary file cannot be made, flushed or renamed, the temporary
// is removed, path is left as it was and false is returned. Nothing is written over a held file,
// nor over one that is there but cannot be read (which becomes held).
// A save that fails for any other cause logs one line naming the file and the reason, and the
// first one in a run tells the player in a message box that progress cannot be saved in the
// user-data folder, and why; the game goes on. (When only the folder flush fails, the new file is
// in place and the failure is reported the same way.)
bool ReplaceUserFile(const WCHAR* path, const WCHAR* mode, const std::function<bool(FILE*)>& write);

// ReplaceUserFile for a block of bytes ("wb").
bool WriteUserFile(const WCHAR* path, const void* data, std::size_t size);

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
