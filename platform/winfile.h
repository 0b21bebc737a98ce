// Files and wide strings the Windows way, over the Linux C library.
//
// Paths are Windows-style 16-bit strings: backslashes become '/', the text becomes UTF-8, a leading
// drive such as "C:" is kept as an ordinary name. A path of more than MAX_PATH - 1 units, or one
// that is not valid UTF-16, cannot be used: the call fails with errno EINVAL / ENAMETOOLONG.
//
// Streams from _wfopen are real FILE*s: fread/fwrite/fgetc/fputc/fprintf/fseek/ftell/fclose all work.
//   "rb" "wb" "ab" "r+b" (and "w+b" "a+b"): plain binary files.
//   "rt" "wt" "at" (also "r" "w" "a", text being the Windows default): 8-bit text; "\n" is written as
//     CR LF and CR LF reads back as "\n". ftell reports the position in the file itself; fseek accepts
//     offset 0 from any origin and a position ftell returned.
//   "rt,ccs=UNICODE" / "wt,ccs=UNICODE": UTF-16LE text; writing puts the byte-order mark FF FE at the
//     start of the new file, reading skips it; CR LF translation works on 16-bit units. A file read
//     this way without FF FE is read as 8-bit text (with an EF BB BF mark: as UTF-8).
// Text streams are unbuffered at the FILE level (the translation layer buffers reads itself), so
// every write reaches the file at once.
//
// Wide formatting follows the Windows wide printf: in a wide format %s takes a const WCHAR*, %S a
// narrow const char* (UTF-8), %c a WCHAR (passed as int), %C a narrow char; also %d %i %u %o %x %X
// %f %F %e %E %g %G %a %A %p %% with the flags "-+ #0", width, precision, '*' for either, and the
// size prefixes h, l, ll, I32, I64, I and z. As on Windows, 'l' on an integer means 32 bits (LONG);
// ll / I64 mean 64 bits; I and z mean pointer size. %hs / %ls and %hc / %lc pick narrow / wide
// explicitly. %n is refused (the call fails). A null string prints "(null)".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

using errno_t = int;
constexpr std::size_t _TRUNCATE = static_cast<std::size_t>(-1);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// ---- Conversions ----

// UTF-16 -> UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 -> UTF-16; each byte of an invalid sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);
// The host path for a Windows-style path (see the top of this file); empty when the path is null,
// longer than MAX_PATH - 1 units or not valid UTF-16.
std::string HostPath(const WCHAR* winPath);
// Wide text as 8-bit characters: ASCII as is, everything else '?'.
std::string ToNarrowAscii(std::u16string_view text);

// ---- Files ----

FILE* _wfopen(const WCHAR* path, const WCHAR* mode);
// Right after a failed _wfopen: true when it failed because there is no such file (or no such
// folder on its path), as the Windows C library's ENOENT; false for every other cause (no
// permission, a folder in the file's place, an unusable path).
bool LastOpenFoundNoFile();
// Every open that creates or writes a file ("w", "a", "r+" in any form) fails with ELOOP rather
// than follow a symbolic link at the path. Binary write-only streams ("wb", "ab") are buffered.
// Only a regular file is ever opened, and an open never waits: a folder in the file's place fails
// with EISDIR, a named pipe, socket or device with ENXIO. A file an open makes has permissions
// 0600 (less what the umask takes away).
// On a stream opened for writing only, the first write that fails (a full disk, an I/O error)
// ends its writing: every later write, flush and the close fail with the same errno and put
// nothing more into the file.

// Creates or truncates a binary file for writing without following a symbolic link at the path,
// with permissions 0600. A file there that is not the player's alone (PrivateFileProblem) is left
// as it is: null with errno kErrorOtherUser or kErrorLinkedFile. Null on failure (errno set).
FILE* OpenPrivateWriteFile(const WCHAR* path);
// Flushes a stream opened for writing and then the file's data to the disk (fsync). 0, or -1 with
// errno set.
int FlushFileToDisk(FILE* file);
// Flushes the folder that holds path to the disk (fsync), so that a rename into it lasts. 0, or -1
// with errno set; a file system that cannot flush a folder counts as done.
int FlushFolderOfFileToDisk(const WCHAR* path);
int _wremove(const WCHAR* path);
// Renames; an existing file at `to` is replaced (so write-to-temp-then-rename saves work).
int _wrename(const WCHAR* from, const WCHAR* to);
// These set the thread's last error (GetLastError, platform/win32.h) when they fail.
BOOL DeleteFileW(LPCWSTR path);
// ERROR_ALREADY_EXISTS when the folder (or a file of that name) exists, ERROR_PATH_NOT_FOUND
// when a parent is missing. Makes one folder, not its parents, with permissions 0700.
BOOL CreateDirectoryW(LPCWSTR path, void* securityAttributes);
DWORD GetFileAttributesW(LPCWSTR path);

// Not values of errno: what the checks below give for a file or folder of another user, and for a
// file that other names (hard links) lead to as well.
constexpr int kErrorOtherUser = 0x10000;
constexpr int kErrorLinkedFile = 0x10001;
// The text of an errno value (strerror), or of kErrorOtherUser / kErrorLinkedFile.
std::string FileErrorText(int error);
// True when an open file belongs to another user than the one the program runs as.
bool IsAnotherUsersFile(FILE* file);
// Why an open file is not the player's alone: kErrorOtherUser when another user owns it,
// kErrorLinkedFile when it has more than one name (someone may read it through another), else 0.
int PrivateFileProblem(FILE* file);
// What MakePrivateFolderW found and did.
struct PrivateFolderState {
  unsigned openMode = 0;     // the folder's permissions when others could use it, else 0
  unsigned modeReached = 0;  // with openMode: its permissions after the change was asked
  int changeError = 0;       // with openMode: why the change failed (EPERM, ENOSYS, ...), else 0
  int writeError = 0;        // why this user cannot write in it (EROFS, EACCES, ...), else 0
};
// Makes the folder at path (mode 0700; its parent must be there; one already there is fine) and
// readies it to hold the player's files: it must be a folder (else ENOTDIR), of this user (else
// kErrorOtherUser), in which this user may read and list (else EACCES, ...). A folder of this user
// that others may read, write or list is made private (0700) first; a file system that refuses or
// ignores the change (a FAT drive, some FUSE ones) leaves it as it is, and the folder is used all
// the same: state says what happened. A folder that cannot be written (a read-only mount) is
// usable for reading: state->writeError says why it cannot be written. 0, or the error (errno is set
// to it too).
int MakePrivateFolderW(LPCWSTR path, PrivateFolderState* state);
// Test seams for the calls the checks above make: the change of a folder's permissions (chmod), the
// test of what this user may do in a folder (access), and whether a file (by device and inode) is
// another user's. Null restores the real call.
void SetFolderChmodForTests(std::function<int(const char* path, unsigned mode)> change);
void SetFolderAccessForTests(std::function<int(const char* path, int how)> test);
void SetOtherUsersFilesForTests(
    std::function<bool(unsigned long long device, unsigned long long inode)> isOthers);
// The program's own path ("/a/b/prog" comes back as "\a\b\prog") for a null module; other
// modules fail. Returns the length copied; when the buffer is too small the path is cut to
// size - 1 units, size is returned and the last error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// Makes GetModuleFileNameW(null) answer this path (a program file's, with '/'), so that a test can
// run the program in-process beside its Resources folder; null or empty restores the real one.
void SetModuleFileNameForTests(const char* path);

// ---- Injected faults (tests) ----
// The calls a fault can fail: opens that create or write a file, writes of the streams above,
// flushes to the disk (file or folder, by FlushFileToDisk and FlushFolderOfFileToDisk) and renames.
enum class FileFault { kOpen = 0, kWrite = 1, kFlush = 2, kRename = 3 };
// From the nth call of op on a path containing pathPart (any path when null or empty) on, every such
// call fails with errnoValue, as a full disk stays full, until the fault is cleared. nth <= 0 clears
// it. A rename is matched by its target path, a folder flush by the path of the file in it.
void InjectFileFaultForTests(FileFault op, int nth, int errnoValue, const char* pathPart = nullptr);
void ClearFileFaultsForTests();
// Every write of the streams above that reaches the fault seam, in order, failed or not.
struct RecordedFileWrite {
  std::string path;   // host path
  std::string bytes;  // as handed to the file
  bool failed;
};
// Starts (true) or stops recording; either way what was recorded so far is dropped.
void RecordFileWritesForTests(bool on);
std::vector<RecordedFileWrite> RecordedFileWritesForTests();

// ---- Wide text on streams ----
// On a "ccs=UNICODE" stream these read and write 16-bit units; on any other stream fwprintf and
// fputws write 8-bit text (ToNarrowAscii) and fwscanf reads each byte as one unit.

int fwprintf(FILE* stream, const WCHAR* format, ...);
int vfwprintf(FILE* stream, const WCHAR* format, va_list args);
// Returns 0 or EOF (WEOF on Windows is also -1 for this purpose).
int fputws(const WCHAR* text, FILE* stream);
// Supported directives: white space (skips any amount, also none), ordinary characters (must
// match), %d / %i (optional sign and decimal digits, stored to int*), %u (unsigned*), %s into a
// WCHAR buffer, %c (one unit, or N units with a width), %% and the assignment-suppressing '*'.
// %Ns stores at most N units plus the terminating zero and leaves the rest of an over-long word in
// the stream (as the Windows function does). To keep the first N units of a word and drop the rest
// (the users.dat name rule), use ReadWideWord.
// Returns the number of fields assigned, or EOF when the input ended before the first conversion.
int fwscanf(FILE* stream, const WCHAR* format, ...);
// Reads one whitespace-delimited word: skips leading white space, stores its first
// (capacity - 1) units plus a terminating zero in buffer and discards the rest of the word.
// Returns false (buffer empty) when the stream ended before a word.
bool ReadWideWord(FILE* stream, WCHAR* buffer, std::size_t capacity);

// ---- Bounded wide strings ----
// `count` is always the size of the destination buffer in units, terminating zero included.

// Result length, or -1 with buf emptied (buf[0] = 0) when the text does not fit or the format is
// bad; the text is never silently cut.
int swprintf_s(WCHAR* buf, std::size_t count, const WCHAR* format, ...);
int vswprintf_s(WCHAR* buf, std::size_t count, const WCHAR* format, va_list args);
// maxCount == _TRUNCATE: writes what fits and returns -1 when it had to cut. maxCount < count:
// writes at most maxCount units, -1 when cut. Otherwise a text that does not fit empties buf
// and returns -1.
int _snwprintf_s(WCHAR* buf, std::size_t count, std::size_t maxCount, const WCHAR* format, ...);
int _vsnwprintf_s(WCHAR* buf, std::size_t count, std::size_t maxCount, const WCHAR* format, va_list args);
// The formatted text as a string, no length limit; the second form reports a bad format.
std::u16string FormatWide(const WCHAR* format, ...);
std::u16string FormatWideV(const WCHAR* format, va_list args, bool* ok = nullptr);

// 0, or EINVAL (null argument / zero count) or ERANGE (does not fit; dst is emptied).
errno_t wcscpy_s(WCHAR* dst, std::size_t count, const WCHAR* src);
errno_t wcscat_s(WCHAR* dst, std::size_t count, const WCHAR* src);
// Copies at most maxCount units of src; with maxCount == _TRUNCATE copies what fits and returns
// STRUNCATE (80) when it cut.
errno_t wcsncpy_s(WCHAR* dst, std::size_t count, const WCHAR* src, std::size_t maxCount);
constexpr errno_t STRUNCATE = 80;

std::size_t wcslen(const WCHAR* text);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, std::size_t maxCount);
// Case-insensitive comparisons fold ASCII A-Z and Latin-1 U+00C0..U+00DE (but U+00D7) to lower
// case, then compare units; other characters compare as they are.
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t maxCount);
WCHAR ToLowerWide(WCHAR c);
