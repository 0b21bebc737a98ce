// Reader of the resource packs (.sfp) in the "Resources" folder beside the program.
// The layout is described in engine/formats/pack_format.h.
//
// One shared reader, g_packFile, holds at most one open pack at a time; every operation reopens
// the pack by name and closes whatever was open before. Directories are checked against the
// file: a count, a name or a size that runs past the end of the file fails the operation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/wintypes.h"

// One directory entry as stored in a pack.
struct PackDirectoryEntry {
  BYTE nameLength = 0;
  char name[256] = {};  // nameLength bytes and a terminator
  DWORD size = 0;
};

class CPackFile {
 public:
  CPackFile() = default;
  ~CPackFile();
  CPackFile(const CPackFile&) = delete;
  CPackFile& operator=(const CPackFile&) = delete;

  // Closes the open pack, if any. Returns 0.
  int Close();

  // Opens pack "<exe folder>Resources\<pack>" and positions the handle at the first byte of
  // entry `index`; returns the entry's size (0 for an empty entry) or -1. The caller reads the
  // entry through Handle() and then calls Close(). With index equal to the entry count the
  // result is -1 and the pack stays open, positioned at the end of the data.
  int OpenEntry(LPCWSTR pack, int index);

  // Reads a whole entry into memory. Null with size 0 on failure (missing pack or entry, an
  // empty entry, a short read). The pack is closed afterwards.
  std::unique_ptr<BYTE[]> ReadEntry(LPCWSTR pack, int index, int& size);
  // The same into a vector; false (out emptied) on failure.
  bool ReadEntry(LPCWSTR pack, int index, std::vector<BYTE>& out);

  // Copies an entry to the scratch file g_tempFilePath (created privately, replaced each time).
  // When it cannot be written there, or the file there is not the player's alone (another user's,
  // or one that other names lead to as well), g_tempFilePath moves to "data.tmp" in the private
  // temporary folder (GetPrivateTempPathW) with a log line, and the copy is made there. S_OK, or
  // E_FAIL when the entry cannot be read or no scratch file can be fully written.
  HRESULT ExtractEntry(LPCWSTR pack, int index);

  // Index of the first entry (in directory order) whose stored name is a prefix of `name`, or
  // -1. Only packs of version 1 are searched. The pack is closed afterwards.
  int FindEntry(LPCWSTR pack, const char* name);

  // The open pack, positioned by OpenEntry; null when nothing is open.
  FILE* Handle() const { return m_file; }

 private:
  FILE* m_file = nullptr;
};

extern CPackFile g_packFile;
