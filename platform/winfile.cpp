/*
 * Provides Windows-style file, path, formatting and wide-string calls on a POSIX host. Wide paths
 * become slash-separated UTF-8 host paths. _wfopen opens descriptors itself and wraps most of them
 * in fopencookie streams that translate CRLF newlines and UTF-16LE text. Each such stream's state
 * sits in a mutex-guarded map keyed by its FILE*, which the wide print and scan helpers, the flush
 * calls and the privacy checks consult for the stream's encoding and descriptor. Tests share two
 * global state blocks: armed per-operation faults and recorded writes under one mutex, and
 * replacements for chmod, access and the owner check under another. The formatting part rebuilds
 * each conversion as a narrow printf specification and gathers UTF-16 output, which the _s
 * functions copy into caller buffers under their own size rules.
 */
#include "platform/winfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win32.h"

// ===================================================================================== conversions

namespace {

// Encodes one code point as one to four UTF-8 bytes: the lead byte carries the length prefix and
// each following byte carries six payload bits. For example, U+00E9 gives 0xC3 0xA9. Surrogates
// are not checked here; the only caller has already replaced lone ones with U+FFFD.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 -> UTF-8. With `strict`, an unpaired surrogate makes it fail; otherwise it becomes U+FFFD.
bool Utf16ToUtf8(std::u16string_view text, std::string& out, bool strict) {
  out.clear();
  // One byte per unit is only a lower bound; non-ASCII units make the string grow past it.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high unit followed by a low unit forms one code point. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i then skips the low unit it consumed.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (strict) return false;
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return true;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is invalid.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t* cp) {
  // The caller must keep i below s.size(); only the lead byte is read before the length check.
  unsigned char b = static_cast<unsigned char>(s[i]);
  std::size_t len;
  char32_t c;
  char32_t min;
  if (b < 0x80) {
    *cp = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    // The lead byte fixes the length, the payload bits it contributes, and the smallest value that
    // length may encode, so overlong forms can be refused below.
    len = 2, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, c = b & 0x07, min = 0x10000;
  } else {
    // Continuation bytes (10xxxxxx) and lead bytes 0xF8 and above cannot start a sequence.
    return 0;
  }
  // A sequence cut off by the end of the text is invalid as a whole; FromUtf8 then moves on by a
  // single byte.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  // Refuses overlong forms (C0 80 decodes to 0, below min 0x80), values past U+10FFFF, and encoded
  // surrogates.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *cp = c;
  return len;
}

}  // namespace

// Non-strict conversion never fails, so the result always covers the whole input, with lone
// surrogates as U+FFFD.
std::string ToUtf8(std::u16string_view text) {
  std::string out;
  Utf16ToUtf8(text, out, false);
  return out;
}

// Each byte that cannot start a valid sequence becomes one U+FFFD, and decoding resumes at the
// next byte. For example, E2 82 41 gives U+FFFD, U+FFFD, 'A'.
std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    std::size_t len = DecodeUtf8(text, i, &c);
    if (len == 0) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += len;
    // Points above the BMP split into a surrogate pair. For example, 0x1F600 - 0x10000 = 0xF600
    // gives D83D and DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Every unit at or above 0x80 becomes a single '?', so the output has exactly as many bytes as the
// input has units.
std::string ToNarrowAscii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

namespace {

// Host path or failure (errno set).
bool ToHostPath(const WCHAR* winPath, std::string& out) {
  out.clear();
  if (!winPath) {
    errno = EINVAL;
    return false;
  }
  std::u16string path;
  for (const WCHAR* p = winPath; *p; ++p) {
    // The length check runs before each append, so a path of MAX_PATH - 1 units passes and one
    // unit more fails with ENAMETOOLONG.
    if (path.size() >= static_cast<std::size_t>(MAX_PATH - 1)) {
      errno = ENAMETOOLONG;
      return false;
    }
    path += *p == u'\\' ? u'/' : *p;
  }
  // Strict conversion makes a lone surrogate fail the path instead of turning it into U+FFFD,
  // which could name some other file.
  if (!Utf16ToUtf8(path, out, true)) {
    out.clear();
    errno = EINVAL;
    return false;
  }
  return true;
}

}  // namespace

// Failure shows only as an empty result, with the reason in errno.
std::string HostPath(const WCHAR* winPath) {
  std::string out;
  ToHostPath(winPath, out);
  return out;
}

// ===================================================================================== text streams

namespace {

// kBytes is 8-bit text with CRLF translation and kUtf16 is little-endian 16-bit units. kUtf8 is
// set only when a read stream starts with a UTF-8 BOM; NextUnit reads it like kBytes, while
// UnitReader decodes it.
enum class TextKind { kBytes, kUtf16, kUtf8 };

// One open text-mode stream: the descriptor plus the state of the newline translation.
struct TextStream {
  // The stream owns this descriptor: StreamClose closes it, and WrapDescriptor closes it when no
  // stream can be made.
  int fd = -1;
  bool reading = false;
  bool binary = false;  // written as it comes, no newline translation
  TextKind kind = TextKind::kBytes;
  std::string path;       // host path, for the injected faults
  off64_t bomLength = 0;  // bytes at the start of the file that reading skips
  // The FILE* from fopencookie is this state's key in g_streams; StreamClose uses it to erase the
  // entry.
  FILE* file = nullptr;
  // Reading: raw bytes not yet translated, and the translated bytes of one unit not yet handed out.
  std::vector<unsigned char> raw = std::vector<unsigned char>(4096);
  // raw[rawBegin, rawEnd) holds bytes already read from the descriptor but not yet translated.
  std::size_t rawBegin = 0, rawEnd = 0;
  off64_t rawEndOffset = 0;  // file offset of raw[rawEnd]
  bool rawError = false;
  // pend holds one translated unit, one byte or two for UTF-16; pendPos counts how many of its
  // pendLength bytes have been handed out.
  unsigned char pend[2] = {0, 0};
  int pendLength = 0, pendPos = 0;
  // Writing: the first byte of a 16-bit unit whose second byte has not come yet.
  bool haveOdd = false;
  unsigned char oddByte = 0;
  // Set by the first write that fails (errno kept): from then on the stream writes nothing, so
  // that no later call puts bytes into the file after a gap.
  int writeError = 0;
};

std::mutex g_streamsMutex;
// Only streams made by WrapDescriptor are in this map, and StreamClose removes them; fdopen
// streams and the standard streams never appear in it.
std::unordered_map<FILE*, TextStream*> g_streams;

// A stream missing from the map, such as a plain binary or standard stream, counts as kBytes.
TextKind KindOf(FILE* file) {
  std::lock_guard<std::mutex> lock(g_streamsMutex);
  auto it = g_streams.find(file);
  return it == g_streams.end() ? TextKind::kBytes : it->second->kind;
}

// The descriptor under a stream of ours or a plain stdio stream; -1 when there is none.
int DescriptorOf(FILE* file) {
  {
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    auto it = g_streams.find(file);
    if (it != g_streams.end()) return it->second->fd;
  }
  // For a stream not in the map, fileno supplies the descriptor; the map lock is already released
  // by then.
  return ::fileno(file);
}

// ---- Injected faults (tests) ----

struct Fault {
  bool armed = false;
  int countdown = 0;  // matching calls still to pass before the fault fires
  int error = 0;
  // When pathPart is non-empty, only host paths that contain it as a substring count as matching
  // calls.
  std::string pathPart;
};

std::mutex g_faultsMutex;
// There is one slot per FileFault value, indexed by its integer value. A slot that has fired stays
// armed, so every later matching call fails too.
Fault g_faults[4];

// True (errno set) when an injected fault fails this call of op on hostPath.
bool FaultFires(FileFault op, const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  Fault& f = g_faults[static_cast<int>(op)];
  // A call on a non-matching path neither fails nor uses up the countdown.
  if (!f.armed || (!f.pathPart.empty() && hostPath.find(f.pathPart) == std::string::npos)) return false;
  // For example, nth = 3 sets countdown 2: the first two matching calls pass, and the third and
  // all later ones fail.
  if (f.countdown > 0) {
    --f.countdown;
    return false;
  }
  errno = f.error;
  return true;
}

// Makes at least n raw bytes available from rawBegin; false when the file ends first.
bool Ensure(TextStream* s, std::size_t n) {
  // The loop is needed because one read may return fewer bytes than asked for.
  while (s->rawEnd - s->rawBegin < n) {
    // The unread tail moves to the buffer's front so the read below has the most room; callers ask
    // for at most 4 bytes of a 4096-byte buffer.
    if (s->rawBegin > 0) {
      std::memmove(s->raw.data(), s->raw.data() + s->rawBegin, s->rawEnd - s->rawBegin);
      s->rawEnd -= s->rawBegin;
      s->rawBegin = 0;
    }
    ssize_t got = ::read(s->fd, s->raw.data() + s->rawEnd, s->raw.size() - s->rawEnd);
    if (got < 0 && errno == EINTR) continue;
    // An error sets rawError so that StreamRead can return -1 once it has produced nothing; end of
    // file (0) just returns false.
    if (got < 0) s->rawError = true;
    if (got <= 0) return false;
    s->rawEnd += static_cast<std::size_t>(got);
    // rawEndOffset follows the file offset of raw[rawEnd]; StreamSeek derives the logical position
    // from it.
    s->rawEndOffset += got;
  }
  return true;
}

// Translates the next unit into pend; false at the end of the file.
bool NextUnit(TextStream* s) {
  // NextUnit runs only after pend is fully handed out, so resetting it here drops nothing.
  s->pendPos = 0;
  s->pendLength = 0;
  const unsigned char* r;
  if (s->kind == TextKind::kUtf16) {
    // With fewer than two bytes left, a lone final byte is still passed on, so no data is lost at
    // an odd file end.
    if (!Ensure(s, 2)) {
      if (!Ensure(s, 1)) return false;
      s->pend[0] = s->raw[s->rawBegin++];  // a dangling last byte is handed out as it is
      s->pendLength = 1;
      return true;
    }
    r = s->raw.data() + s->rawBegin;
    // A CR unit (0D 00) followed by an LF unit (0A 00) becomes a single LF unit. A CR at the
    // file's end, or before any other unit, is passed on unchanged.
    bool cr = r[0] == 0x0D && r[1] == 0;
    if (cr && Ensure(s, 4)) {
      // Ensure may have moved the buffer contents to the front, so r must be recomputed before it
      // is read again.
      r = s->raw.data() + s->rawBegin;
      if (r[2] == 0x0A && r[3] == 0) {
        s->pend[0] = 0x0A;
        s->pend[1] = 0;
        s->pendLength = 2;
        s->rawBegin += 4;
        return true;
      }
    }
    r = s->raw.data() + s->rawBegin;
    s->pend[0] = r[0];
    s->pend[1] = r[1];
    s->pendLength = 2;
    s->rawBegin += 2;
    return true;
  }
  if (!Ensure(s, 1)) return false;
  unsigned char b = s->raw[s->rawBegin];
  // CR LF becomes LF. A lone CR, including one that ends the file, is kept as a byte.
  if (b == 0x0D && Ensure(s, 2) && s->raw[s->rawBegin + 1] == 0x0A) {
    s->pend[0] = 0x0A;
    s->pendLength = 1;
    s->rawBegin += 2;
    return true;
  }
  s->pend[0] = b;
  s->pendLength = 1;
  s->rawBegin += 1;
  return true;
}

// Copies translated bytes until size is reached or the file ends. A two-byte unit may be split
// across calls, with its rest kept in pend. -1 is returned only when a read error was seen and
// nothing was copied.
ssize_t StreamRead(void* cookie, char* buf, std::size_t size) {
  auto* s = static_cast<TextStream*>(cookie);
  std::size_t n = 0;
  while (n < size) {
    if (s->pendPos < s->pendLength) {
      buf[n++] = static_cast<char>(s->pend[s->pendPos++]);
      continue;
    }
    if (!NextUnit(s)) break;
  }
  if (n == 0 && s->rawError) return -1;
  return static_cast<ssize_t>(n);
}

// g_recordWrites and g_recordedWrites are guarded by g_faultsMutex, the same lock as the faults.
bool g_recordWrites = false;  // under g_faultsMutex
std::vector<RecordedFileWrite> g_recordedWrites;

void RecordWrite(const std::string& path, const unsigned char* data, std::size_t size, bool failed) {
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  if (!g_recordWrites) return;
  // Keeps a copy of the bytes and whether the write failed, so tests see what was attempted,
  // including data that never reached the file.
  g_recordedWrites.push_back({path, std::string(reinterpret_cast<const char*>(data), size), failed});
}

bool WriteAllUnrecorded(int fd, const unsigned char* data, std::size_t size, const std::string& path) {
  // The fault is checked once, before any byte is written, so a firing fault leaves the file
  // untouched. An empty write never consults it and never uses up its countdown.
  if (size > 0 && FaultFires(FileFault::kWrite, path)) return false;
  while (size > 0) {
    ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns 0 would otherwise loop forever; it is reported as EIO.
    if (put == 0) errno = EIO;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// Writes the whole of data; false (errno set) when it cannot.
bool WriteAll(int fd, const unsigned char* data, std::size_t size, const std::string& path) {
  // The recording step takes a lock and appends to a vector, so errno is saved and restored around
  // it; the caller still sees the write's own error.
  const bool written = WriteAllUnrecorded(fd, data, size, path);
  if (size > 0) {
    const int error = errno;
    RecordWrite(path, data, size, !written);
    errno = error;
  }
  return written;
}

// A write of a stream's bytes: the first failure ends the stream's writing for good.
bool StreamWriteAll(TextStream* s, const unsigned char* data, std::size_t size) {
  // Once writeError is set, every later write fails at once with the same errno and touches
  // nothing.
  if (s->writeError) {
    errno = s->writeError;
    return false;
  }
  if (WriteAll(s->fd, data, size, s->path)) return true;
  // A zero errno is replaced by EIO, because writeError also serves as the failed flag and must
  // not be 0 after a failure.
  s->writeError = errno ? errno : EIO;
  errno = s->writeError;
  return false;
}

// The C library takes a write function's result as a count of bytes and must never see a negative
// one: its unbuffered path reads on past the caller's data by that much. A failed write is 0.
ssize_t StreamWrite(void* cookie, const char* buf, std::size_t size) {
  auto* s = static_cast<TextStream*>(cookie);
  if (s->writeError) {
    errno = s->writeError;
    return 0;
  }
  std::vector<unsigned char> out;
  // The reservation leaves room for some added CR bytes; the vector grows if more are needed.
  out.reserve(size + size / 8 + 4);
  const auto* in = reinterpret_cast<const unsigned char*>(buf);
  // Bytes pair into little-endian units, and an odd byte at the end of a call waits in oddByte.
  // For example, writing 0A and then 00 forms the unit 0A 00 on the second call, which writes 0D
  // 00 0A 00.
  if (s->kind == TextKind::kUtf16) {
    std::size_t i = 0;
    while (i < size) {
      unsigned char lo, hi;
      if (s->haveOdd) {
        lo = s->oddByte;
        hi = in[i++];
        s->haveOdd = false;
      } else if (i + 1 < size) {
        lo = in[i];
        hi = in[i + 1];
        i += 2;
      } else {
        s->oddByte = in[i++];
        s->haveOdd = true;
        break;
      }
      // Each LF unit gets a CR unit in front, the reverse of NextUnit's translation.
      if (lo == 0x0A && hi == 0) {
        out.push_back(0x0D);
        out.push_back(0);
      }
      out.push_back(lo);
      out.push_back(hi);
    }
  } else if (s->binary) {
    out.assign(in, in + size);
  } else {
    // In byte text mode every LF byte gets a CR byte in front, whatever comes before it.
    for (std::size_t i = 0; i < size; ++i) {
      if (in[i] == 0x0A) out.push_back(0x0D);
      out.push_back(in[i]);
    }
  }
  if (!StreamWriteAll(s, out.data(), out.size())) return 0;
  // Returns the caller's byte count, not the translated count, because the C library counts its
  // own bytes; a byte held back in oddByte counts as taken.
  return static_cast<ssize_t>(size);
}

int StreamSeek(void* cookie, off64_t* position, int whence) {
  auto* s = static_cast<TextStream*>(cookie);
  // A write stream first writes any held odd byte so that it lands before the move, then seeks the
  // descriptor directly.
  if (!s->reading) {
    if (s->haveOdd) {
      if (!StreamWriteAll(s, &s->oddByte, 1)) return -1;
      s->haveOdd = false;
    }
    off64_t at = ::lseek64(s->fd, *position, whence);
    if (at < 0) return -1;
    *position = at;
    return 0;
  }
  // The logical position is the offset of the first untranslated byte. For example, rawEndOffset
  // 4096 with 10 bytes still buffered gives 4086; bytes already in pend lie before it.
  off64_t current = s->rawEndOffset - static_cast<off64_t>(s->rawEnd - s->rawBegin);
  off64_t target;
  if (whence == SEEK_SET) {
    target = *position;
  } else if (whence == SEEK_CUR) {
    target = current + *position;
  } else if (whence == SEEK_END) {
    target = ::lseek64(s->fd, *position, SEEK_END);
    if (target < 0) return -1;
  } else {
    errno = EINVAL;
    return -1;
  }
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  // The target is clamped so that no seek lands inside the BOM; SEEK_SET 0 on a UTF-16 file with a
  // BOM goes to offset 2.
  if (target < s->bomLength) target = s->bomLength;
  // A SEEK_CUR by 0 only reports the position when no translated bytes are pending; otherwise the
  // full seek below runs and clears pend.
  if (whence == SEEK_CUR && *position == 0 && s->pendPos >= s->pendLength) {
    *position = current;  // a pure position query leaves the buffered bytes alone
    return 0;
  }
  off64_t at = ::lseek64(s->fd, target, SEEK_SET);
  if (at < 0) return -1;
  // After a real seek all buffered and pending bytes are dropped, so the next read starts at the
  // new offset.
  s->rawBegin = s->rawEnd = 0;
  s->rawEndOffset = at;
  s->pendLength = s->pendPos = 0;
  *position = at;
  return 0;
}

// Writes a held odd UTF-16 byte and closes the descriptor. Any write failure makes the result -1,
// with the write's errno in place of close's. Then the map entry and the state are removed, so the
// FILE* must not be used again.
int StreamClose(void* cookie) {
  auto* s = static_cast<TextStream*>(cookie);
  int result = 0;
  if (s->haveOdd && !StreamWriteAll(s, &s->oddByte, 1)) result = -1;
  const int writeError = s->writeError;
  if (::close(s->fd) != 0) result = -1;
  if (writeError) {
    result = -1;
    errno = writeError;
  }
  {
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    g_streams.erase(s->file);
  }
  delete s;
  return result;
}

struct OpenMode {
  char access = 0;  // 'r', 'w' or 'a'
  bool plus = false;
  bool binary = false;
  bool unicode = false;
};

// Takes an access letter first, then any of '+', 'b', 't', 'N' and spaces, and optionally
// ",ccs=UNICODE" or ",ccs=UTF-16LE". So "rb", "r+b" and "w, ccs=UNICODE" pass, while "r+", "bt",
// "ab,ccs=UNICODE" and ",ccs=UTF-8" fail. Fields may be partly set even when it returns false.
bool ParseMode(const WCHAR* mode, OpenMode* out) {
  if (!mode) return false;
  std::u16string m(mode);
  std::u16string base = m;
  std::size_t comma = m.find(u',');
  if (comma != std::u16string::npos) {
    base = m.substr(0, comma);
    std::u16string rest = m.substr(comma + 1);
    // Spaces are removed only in the part after the comma, so ", ccs = UNICODE" matches.
    rest.erase(std::remove(rest.begin(), rest.end(), u' '), rest.end());
    if (rest == u"ccs=UNICODE" || rest == u"ccs=UTF-16LE") {
      out->unicode = true;
    } else {
      return false;
    }
  }
  bool sawText = false;
  for (std::size_t i = 0; i < base.size(); ++i) {
    char16_t c = base[i];
    if (i == 0) {
      if (c != u'r' && c != u'w' && c != u'a') return false;
      out->access = static_cast<char>(c);
    } else if (c == u'+') {
      out->plus = true;
    } else if (c == u'b') {
      out->binary = true;
    } else if (c == u't') {
      sawText = true;
    } else if (c == u'N' || c == u' ') {
      // not inherited by child processes: descriptors are opened close-on-exec anyway
    } else {
      return false;
    }
  }
  // An empty mode leaves access at 0 and fails here.
  if (out->access == 0 || (out->binary && sawText)) return false;
  if (out->unicode && (out->binary || out->plus)) return false;
  if (!out->binary && out->plus) return false;  // text update modes are not provided
  return true;
}

}  // namespace

namespace {

// The test seams of the folder and owner checks; empty: the real calls.
std::mutex g_checkSeamsMutex;
std::function<int(const char*, unsigned)> g_chmodForTests;
std::function<int(const char*, int)> g_accessForTests;
std::function<bool(unsigned long long, unsigned long long)> g_otherUsersForTests;

// The test seam can only add files counted as another user's. With no seam, or when it returns
// false, the owner is compared with the effective uid.
bool OwnedByAnotherUser(const struct stat& st) {
  {
    std::lock_guard<std::mutex> lock(g_checkSeamsMutex);
    if (g_otherUsersForTests && g_otherUsersForTests(st.st_dev, st.st_ino)) return true;
  }
  return st.st_uid != ::geteuid();
}

// 0 when the file st describes is the player's alone, else kErrorOtherUser or kErrorLinkedFile.
int PrivateStatProblem(const struct stat& st) {
  // Ownership is checked before the link count, so a file failing both reports kErrorOtherUser.
  if (OwnedByAnotherUser(st)) return kErrorOtherUser;
  if (st.st_nlink > 1) return kErrorLinkedFile;
  return 0;
}

// The seam is copied out under the lock and called after the lock is released, so a seam may
// itself call the setters without deadlock.
int ChangeFolderMode(const char* path, unsigned mode) {
  std::function<int(const char*, unsigned)> seam;
  {
    std::lock_guard<std::mutex> lock(g_checkSeamsMutex);
    seam = g_chmodForTests;
  }
  return seam ? seam(path, mode) : ::chmod(path, mode);
}

// The seam is copied out under the lock for the same reason as in ChangeFolderMode.
int TestFolderAccess(const char* path, int how) {
  std::function<int(const char*, int)> seam;
  {
    std::lock_guard<std::mutex> lock(g_checkSeamsMutex);
    seam = g_accessForTests;
  }
  return seam ? seam(path, how) : ::access(path, how);
}

// Opens a descriptor for a stream. An open that creates or writes never follows a link at the
// path. Only a regular file is taken: the open itself does not wait (a named pipe without a writer
// would hold it for good) and anything else in the file's place fails, a folder with EISDIR, a
// pipe, socket or device with ENXIO (what the system says of a pipe or socket it cannot open).
// A file it makes is the player's alone (0600).
int OpenDescriptor(const std::string& host, int flags) {
  // Any access mode other than read-only counts as a write; only writes get O_NOFOLLOW and the
  // open fault.
  const bool writes = (flags & O_ACCMODE) != O_RDONLY;
  if (writes) {
    flags |= O_NOFOLLOW;
    if (FaultFires(FileFault::kOpen, host)) return -1;
  }
  // What is there already is looked at first, so that a device is not even opened; the open
  // file itself is what counts.
  struct stat st {};
  // Writes use lstat so that a link at the path is seen as a link; O_NOFOLLOW then makes the open
  // refuse it. Reads use stat, which checks the link's target.
  const int there = writes ? ::lstat(host.c_str(), &st) : ::stat(host.c_str(), &st);
  // When nothing is there yet (stat fails), the open goes ahead, so O_CREAT can make the file or
  // the open reports ENOENT.
  if (there == 0 && !S_ISREG(st.st_mode) && !(writes && S_ISLNK(st.st_mode))) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  // O_NONBLOCK keeps the open itself from waiting and is cleared below once the file is known to
  // be regular. Mode 0600 applies only when O_CREAT makes the file, and the umask can only narrow
  // it.
  const int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  int error = 0;
  // fstat checks the object actually opened, which can differ from what stat saw if the path
  // changed in between.
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
  } else {
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) error = errno;
  }
  if (error) {
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Wraps a descriptor in a stream of ours (text translation, or binary writes that pass the fault
// seam). Takes the descriptor: on failure it is closed and null returned, errno kept.
FILE* WrapDescriptor(TextStream* s, const char* cmode) {
  cookie_io_functions_t functions{};
  if (s->reading) {
    functions.read = StreamRead;
  } else {
    functions.write = StreamWrite;
  }
  functions.seek = StreamSeek;
  functions.close = StreamClose;
  // When fopencookie fails, StreamClose never runs, so the descriptor and state are freed here.
  FILE* f = fopencookie(s, cmode, functions);
  if (!f) {
    int e = errno;
    ::close(s->fd);
    delete s;
    errno = e;
    return nullptr;
  }
  // Text streams are unbuffered, so each stdio call reaches StreamRead or StreamWrite at once;
  // binary write streams keep stdio's buffer.
  if (!s->binary) std::setvbuf(f, nullptr, _IONBF, 0);
  s->file = f;
  // The stream is registered only after it exists, so the map never holds a stream that failed to
  // open.
  std::lock_guard<std::mutex> lock(g_streamsMutex);
  g_streams[f] = s;
  return f;
}

// A binary stream for writing only ("wb", "ab"): buffered, every write through the fault seam.
FILE* OpenBinaryWriteStream(const std::string& host, int flags, const char* cmode) {
  int fd = OpenDescriptor(host, flags);
  if (fd < 0) return nullptr;
  auto* s = new TextStream;
  s->fd = fd;
  s->binary = true;
  s->path = host;
  return WrapDescriptor(s, cmode);
}

}  // namespace

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
  OpenMode m;
  if (!ParseMode(mode, &m)) {
    errno = EINVAL;
    return nullptr;
  }
  std::string host;
  if (!ToHostPath(path, host)) return nullptr;
  // "wb" and "ab" get cookie streams, so their writes pass the fault seam and recording. "rb",
  // "r+b", "w+b" and "a+b" become plain fdopen streams that are not in g_streams.
  if (m.binary) {
    if (!m.plus && m.access != 'r') {
      const int flags = O_WRONLY | O_CREAT | (m.access == 'w' ? O_TRUNC : O_APPEND);
      return OpenBinaryWriteStream(host, flags, m.access == 'w' ? "w" : "a");
    }
    int flags = m.plus ? O_RDWR : O_RDONLY;
    // 'w' creates and truncates and 'a' creates and appends; "rb" and "r+b" neither create nor
    // truncate.
    if (m.access == 'w') flags |= O_CREAT | O_TRUNC;
    if (m.access == 'a') flags |= O_CREAT | O_APPEND;
    int fd = OpenDescriptor(host, flags);
    if (fd < 0) return nullptr;
    // The stdio mode repeats the parsed one. For example, 'a' with '+' gives "a+b".
    std::string cmode(1, m.access);
    cmode += m.plus ? "+b" : "b";
    FILE* f = ::fdopen(fd, cmode.c_str());
    if (!f) {
      int e = errno;
      ::close(fd);
      errno = e;
    }
    return f;
  }
  int flags = 0;
  if (m.access == 'r') flags |= O_RDONLY;
  if (m.access == 'w') flags |= O_WRONLY | O_CREAT | O_TRUNC;
  if (m.access == 'a') flags |= O_WRONLY | O_CREAT | O_APPEND;
  int fd = OpenDescriptor(host, flags);
  if (fd < 0) return nullptr;
  auto* s = new TextStream;
  s->fd = fd;
  s->reading = m.access == 'r';
  s->path = host;
  // Without ccs, text streams stay kBytes with CRLF translation.
  if (m.unicode) {
    if (s->reading) {
      unsigned char head[3] = {0, 0, 0};
      // pread sniffs the BOM without moving the offset. FF FE selects UTF-16 and skips 2 bytes, EF
      // BB BF selects UTF-8 and skips 3, and anything else stays kBytes from offset 0.
      ssize_t got = ::pread(fd, head, 3, 0);
      if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        s->kind = TextKind::kUtf16;
        s->bomLength = 2;
      } else if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        s->kind = TextKind::kUtf8;
        s->bomLength = 3;
      }
      // rawEndOffset starts where the first read will begin, just past any BOM.
      s->rawEndOffset = ::lseek64(fd, s->bomLength, SEEK_SET);
    } else {
      // Writing with ccs always produces UTF-16LE. The BOM goes in only when the file is empty
      // after the open, so 'w' always writes one and 'a' onto a non-empty file writes none.
      s->kind = TextKind::kUtf16;
      struct stat st {};
      bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
      static const unsigned char kBom[2] = {0xFF, 0xFE};
      if (empty && !WriteAll(fd, kBom, 2, s->path)) {
        int e = errno;
        ::close(fd);
        delete s;
        errno = e;
        return nullptr;
      }
    }
  }
  // The stdio mode letter matches the single direction the cookie supports.
  return WrapDescriptor(s, s->reading ? "r" : (m.access == 'a' ? "a" : "w"));
}

bool LastOpenFoundNoFile() {
  // This is meaningful only right after a failed open, before anything else changes errno.
  return errno == ENOENT;
}

// Opens without truncating, checks the opened file's owner and link count, and only then
// truncates, so a refused file keeps its contents. The result is a buffered binary stream whose
// writes pass the fault seam.
FILE* OpenPrivateWriteFile(const WCHAR* path) {
  std::string host;
  if (!ToHostPath(path, host)) return nullptr;
  // Not truncated by the open: a file that others own or reach by another name keeps what it holds.
  const int fd = OpenDescriptor(host, O_WRONLY | O_CREAT);
  if (fd < 0) return nullptr;
  struct stat st {};
  // For example, a file with two hard links gives kErrorLinkedFile, which reaches the caller
  // through errno.
  int error = ::fstat(fd, &st) != 0 ? errno : PrivateStatProblem(st);
  if (!error && ::ftruncate(fd, 0) != 0) error = errno;
  if (error) {
    ::close(fd);
    errno = error;
    return nullptr;
  }
  auto* s = new TextStream;
  s->fd = fd;
  s->binary = true;
  s->path = host;
  return WrapDescriptor(s, "w");
}

// fflush first pushes stdio's buffer through StreamWrite. A write failure recorded earlier then
// fails the call before fsync.
int FlushFileToDisk(FILE* file) {
  if (!file) {
    errno = EINVAL;
    return -1;
  }
  if (std::fflush(file) != 0) return -1;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    auto it = g_streams.find(file);
    if (it != g_streams.end()) {
      if (it->second->writeError) {
        errno = it->second->writeError;  // what failed to reach the file will not reach the disk
        return -1;
      }
      path = it->second->path;
    }
  }
  const int fd = DescriptorOf(file);
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  // path stays empty for streams not in the map, so only faults with no pathPart can fail their
  // flush.
  if (FaultFires(FileFault::kFlush, path)) return -1;
  int r;
  // fsync is retried when a signal interrupts it.
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  return r;
}

int FlushFolderOfFileToDisk(const WCHAR* path) {
  std::string host;
  if (!ToHostPath(path, host)) return -1;
  const std::size_t slash = host.rfind('/');
  // The folder is everything before the last slash. For example, "a/b.txt" gives "a", "/b.txt"
  // gives "/", and "b.txt" gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
  // The flush fault is matched against the file's path, not the folder's.
  if (FaultFires(FileFault::kFlush, host)) return -1;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  // Some file systems cannot flush a folder at all; their renames are as safe as they get.
  if (r != 0 && errno == EINVAL) r = 0;
  // errno from fsync is kept across close, so the caller sees why the flush failed.
  const int e = errno;
  ::close(fd);
  errno = e;
  return r;
}

// nth <= 0 disarms the slot and nth = 1 fires on the first matching call. A null pathPart matches
// every path.
void InjectFileFaultForTests(FileFault op, int nth, int errnoValue, const char* pathPart) {
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  Fault& f = g_faults[static_cast<int>(op)];
  f.armed = nth > 0;
  f.countdown = nth > 0 ? nth - 1 : 0;
  f.error = errnoValue;
  f.pathPart = pathPart ? pathPart : "";
}

void ClearFileFaultsForTests() {
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  // Every slot returns to its default, disarmed with no path filter.
  for (Fault& f : g_faults) f = Fault{};
}

// Switching recording on or off discards all earlier records either way.
void RecordFileWritesForTests(bool on) {
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  g_recordWrites = on;
  g_recordedWrites.clear();
}

std::vector<RecordedFileWrite> RecordedFileWritesForTests() {
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  // A copy is returned, so recording can go on while the caller reads it.
  return g_recordedWrites;
}

// ===================================================================================== file system

int _wremove(const WCHAR* path) {
  std::string host;
  if (!ToHostPath(path, host)) return -1;
  // Only unlink is used, so a folder path fails instead of being removed.
  return ::unlink(host.c_str());
}

int _wrename(const WCHAR* from, const WCHAR* to) {
  std::string a, b;
  if (!ToHostPath(from, a) || !ToHostPath(to, b)) return -1;
  // The rename fault is matched against the destination path. On POSIX, std::rename replaces an
  // existing destination.
  if (FaultFires(FileFault::kRename, b)) return -1;
  return std::rename(a.c_str(), b.c_str());
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string host;
  if (!ToHostPath(path, host) || ::unlink(host.c_str()) != 0) {
    // ErrorFromErrno maps the host errno to a Windows last-error value for the caller.
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, void* /*securityAttributes*/) {
  std::string host;
  // New folders get mode 0700, narrowed further by the umask. ENOENT is reported as
  // ERROR_PATH_NOT_FOUND instead of going through ErrorFromErrno.
  if (!ToHostPath(path, host) || ::mkdir(host.c_str(), 0700) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
  std::string host;
  struct stat st {};
  if (!ToHostPath(path, host) || ::stat(host.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  // stat follows links. Read-only means this process fails access(W_OK), not a mode bit alone, and
  // a file with neither bit reports FILE_ATTRIBUTE_NORMAL.
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (::access(host.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::string FileErrorText(int error) {
  // The two private codes are checked before strerror, so they take precedence over any errno
  // value equal to them.
  if (error == kErrorOtherUser) return "it belongs to another user";
  if (error == kErrorLinkedFile) return "other names lead to it (hard links)";
  return std::strerror(error);
}

bool IsAnotherUsersFile(FILE* file) {
  struct stat st {};
  const int fd = file ? DescriptorOf(file) : -1;
  // Returns false for a null stream, a stream with no descriptor, or a failed fstat.
  return fd >= 0 && ::fstat(fd, &st) == 0 && OwnedByAnotherUser(st);
}

int PrivateFileProblem(FILE* file) {
  struct stat st {};
  const int fd = file ? DescriptorOf(file) : -1;
  // Returns EBADF, fstat's errno, or PrivateStatProblem's code; 0 means the file has neither an
  // owner problem nor a link problem.
  if (fd < 0) return EBADF;
  if (::fstat(fd, &st) != 0) return errno;
  return PrivateStatProblem(st);
}

// Makes the folder with mode 0700, or accepts an existing one, then requires a folder owned by the
// effective user. If group or other bits are set, it tries chmod 0700 and records the old mode,
// any chmod error and the resulting mode. Read and search access are required; missing write
// access is only recorded. state gets defaults first and the findings only on success.
int MakePrivateFolderW(LPCWSTR path, PrivateFolderState* state) {
  PrivateFolderState found;
  if (state) *state = found;
  std::string host;
  if (!ToHostPath(path, host)) return errno;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  auto fail = [](int error) {
    errno = error;
    return error;
  };
  // EEXIST is accepted and the stat below decides. A file at the path fails with ENOTDIR, while a
  // link to a folder passes.
  if (::mkdir(host.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
  if (OwnedByAnotherUser(st)) return fail(kErrorOtherUser);
  // 077 covers every group and other permission bit. For example, mode 0755 records openMode 0755
  // and tries 0700.
  if (st.st_mode & 077) {
    found.openMode = static_cast<unsigned>(st.st_mode & 07777);
    // Some file systems refuse (a FAT drive: EPERM, a FUSE one: ENOSYS) or ignore the change: what
    // the folder has afterwards is what counts.
    errno = 0;
    // errno is cleared first, so a seam that fails without setting errno reports EPERM.
    if (ChangeFolderMode(host.c_str(), 0700) != 0) found.changeError = errno ? errno : EPERM;
    // If the second stat fails, modeReached falls back to the mode found before the change.
    found.modeReached =
        ::stat(host.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : found.openMode;
  }
  errno = 0;
  // Missing read or search access fails the whole call, while missing write access only sets
  // writeError.
  if (TestFolderAccess(host.c_str(), R_OK | X_OK) != 0) return errno ? errno : EACCES;
  errno = 0;
  if (TestFolderAccess(host.c_str(), W_OK) != 0) found.writeError = errno ? errno : EACCES;
  if (state) *state = found;
  return 0;
}

void SetFolderChmodForTests(std::function<int(const char* path, unsigned mode)> change) {
  std::lock_guard<std::mutex> lock(g_checkSeamsMutex);
  // Passing an empty function restores the real chmod.
  g_chmodForTests = std::move(change);
}

void SetFolderAccessForTests(std::function<int(const char* path, int how)> test) {
  std::lock_guard<std::mutex> lock(g_checkSeamsMutex);
  // Passing an empty function restores the real access call.
  g_accessForTests = std::move(test);
}

void SetOtherUsersFilesForTests(
    std::function<bool(unsigned long long device, unsigned long long inode)> isOthers) {
  std::lock_guard<std::mutex> lock(g_checkSeamsMutex);
  // Passing an empty function leaves only the effective-uid comparison.
  g_otherUsersForTests = std::move(isOthers);
}

namespace {
std::string g_moduleFileForTests;
}

void SetModuleFileNameForTests(const char* path) {
  // A non-empty path replaces the executable link in GetModuleFileNameW; null or empty restores
  // it.
  g_moduleFileForTests = path ? path : "";
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  // Only the running executable, a null module, is answered.
  if (module != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::vector<char> target(PATH_MAX + 1);
  // readlink does not terminate its result; n is the length, or -1 on failure.
  ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size() - 1);
  if (!g_moduleFileForTests.empty()) {
    // The test path is cut to PATH_MAX bytes if longer.
    n = static_cast<ssize_t>(std::min(g_moduleFileForTests.size(), target.size() - 1));
    std::copy_n(g_moduleFileForTests.begin(), n, target.begin());
  }
  if (n <= 0) {
    SetLastError(ErrorFromErrno(errno));
    buffer[0] = 0;
    return 0;
  }
  std::u16string path = FromUtf8(std::string_view(target.data(), static_cast<std::size_t>(n)));
  std::replace(path.begin(), path.end(), u'/', u'\\');
  // A path that does not fit is cut to size - 1 units and terminated, and size is returned with
  // ERROR_INSUFFICIENT_BUFFER. For example, a 10-unit path into size 8 copies 7 units and returns
  // 8.
  if (path.size() >= size) {
    std::copy_n(path.begin(), size - 1, buffer);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  // On success the length without the terminator is returned.
  return static_cast<DWORD>(path.size());
}

// ===================================================================================== formatting

namespace {

void Pad(std::u16string& out, std::size_t count, char16_t fill) {
  out.append(count, fill);
}

// A width of 0 or less adds no padding. Zeros pad only on the left, and left alignment always pads
// with spaces; "ab" at width 5 with zero gives "000ab".
void AppendField(std::u16string& out, std::u16string_view text, bool left, int width, bool zero) {
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t padding = text.size() < w ? w - text.size() : 0;
  if (!left) Pad(out, padding, zero ? u'0' : u' ');
  out.append(text);
  if (left) Pad(out, padding, u' ');
}

void AppendAscii(std::u16string& out, const char* text, std::size_t length) {
  // Each byte becomes the unit of the same value; callers pass the ASCII output of snprintf.
  for (std::size_t i = 0; i < length; ++i) out += static_cast<unsigned char>(text[i]);
}

// Formats one value with the C library's narrow printf, from a conversion such as "%-08.3llx".
template <typename T>
bool AppendNumber(std::u16string& out, const std::string& printfFormat, T value) {
  char small[128];
  // snprintf returns the full length even when cut, so longer output takes a second pass with an
  // exact buffer; "%0200lld" needs 201 bytes.
  int n = std::snprintf(small, sizeof small, printfFormat.c_str(), value);
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) < sizeof small) {
    AppendAscii(out, small, static_cast<std::size_t>(n));
    return true;
  }
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  std::snprintf(big.data(), big.size(), printfFormat.c_str(), value);
  AppendAscii(out, big.data(), static_cast<std::size_t>(n));
  return true;
}

// kPointer stands for I, z and t; j maps to kLongLong.
enum class Size { kDefault, kShort, kChar, kLong, kLongLong, kPointer, kWide, kLongDouble };

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Copies plain units and rebuilds each conversion's flags, width and precision as a narrow printf
// specification, such as "%-8.3". Numbers are printed by snprintf with a widened type suffix;
// characters, strings and pointers are laid out here. It returns false for unknown conversions,
// %n, a format that ends early, or a width or precision that is too large, leaving partial output
// for the caller to discard.
bool FormatInto(std::u16string& out, const WCHAR* format, va_list args) {
  if (!format) return false;
  for (const WCHAR* p = format; *p;) {
    if (*p != u'%') {
      out += *p++;
      continue;
    }
    ++p;
    if (*p == u'%') {
      out += u'%';
      ++p;
      continue;
    }
    std::string flags;
    bool left = false, zero = false;
    for (; *p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0'; ++p) {
      if (*p == u'-') left = true;
      if (*p == u'0') zero = true;
      // Each flag is kept once, in the order first seen.
      if (flags.find(static_cast<char>(*p)) == std::string::npos) flags += static_cast<char>(*p);
    }
    int width = 0;
    if (*p == u'*') {
      width = va_arg(args, int);
      if (width < 0) {
        left = true;
        if (flags.find('-') == std::string::npos) flags += '-';
        // A negative '*' width means left alignment with its absolute value. INT_MIN becomes
        // INT_MAX because negating it would overflow, and the width limit below then fails it.
        width = width == INT_MIN ? INT_MAX : -width;
      }
      ++p;
    } else {
      for (; IsDigit(*p); ++p) {
        // The check runs before each digit, so width reaches at most 1000009 before the width
        // limit below rejects anything over 1000000.
        if (width > 100000) return false;
        width = width * 10 + (*p - u'0');
      }
    }
    int precision = -1;
    if (*p == u'.') {
      ++p;
      precision = 0;
      if (*p == u'*') {
        precision = va_arg(args, int);
        // A negative '*' precision counts as no precision.
        if (precision < 0) precision = -1;
        ++p;
      } else {
        for (; IsDigit(*p); ++p) {
          if (precision > 100000) return false;
          precision = precision * 10 + (*p - u'0');
        }
      }
    }
    if (width > 1000000) return false;
    Size size = Size::kDefault;
    // Two-letter forms are tested before their one-letter prefixes, so "hh" is not read as "h"
    // followed by "h".
    if (p[0] == u'h' && p[1] == u'h') {
      size = Size::kChar, p += 2;
    } else if (p[0] == u'h') {
      size = Size::kShort, ++p;
    } else if (p[0] == u'l' && p[1] == u'l') {
      size = Size::kLongLong, p += 2;
    } else if (p[0] == u'l') {
      size = Size::kLong, ++p;
    } else if (p[0] == u'w') {
      size = Size::kWide, ++p;
    } else if (p[0] == u'L') {
      size = Size::kLongDouble, ++p;
    } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      size = Size::kLongLong, p += 3;
    } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
      size = Size::kLong, p += 3;
    } else if (p[0] == u'I' || p[0] == u'z' || p[0] == u't' || p[0] == u'j') {
      size = p[0] == u'j' ? Size::kLongLong : Size::kPointer, ++p;
    }
    char16_t conversion = *p;
    // A format ending right after '%' or its modifiers fails.
    if (conversion == 0) return false;
    ++p;
    std::string printfFormat = "%";
    printfFormat += flags;
    if (width > 0) printfFormat += std::to_string(width);
    if (precision >= 0) {
      printfFormat += '.';
      printfFormat += std::to_string(precision);
    }
    switch (conversion) {
      case u'd':
      case u'i': {
        long long v;
        if (size == Size::kLongLong) {
          v = va_arg(args, long long);
        } else if (size == Size::kPointer) {
          v = va_arg(args, std::intptr_t);
        } else {
          v = va_arg(args, int);
          // h and hh narrow the promoted int, so %hhd of 200 prints -56.
          if (size == Size::kShort) v = static_cast<short>(v);
          if (size == Size::kChar) v = static_cast<signed char>(v);
        }
        // Every signed size is widened and printed with "lld", so one snprintf form covers them
        // all.
        if (!AppendNumber(out, printfFormat + "lld", v)) return false;
        break;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        unsigned long long v;
        if (size == Size::kLongLong) {
          v = va_arg(args, unsigned long long);
        } else if (size == Size::kPointer) {
          v = va_arg(args, std::uintptr_t);
        } else {
          v = va_arg(args, unsigned int);
          if (size == Size::kShort) v = static_cast<unsigned short>(v);
          if (size == Size::kChar) v = static_cast<unsigned char>(v);
        }
        // Unsigned sizes are likewise widened and printed with "ll" plus the conversion letter.
        if (!AppendNumber(out, printfFormat + "ll" + static_cast<char>(conversion), v)) return false;
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A': {
        // L reads a long double and uses the "L" suffix; otherwise a double is read, since float
        // arguments are promoted.
        if (size == Size::kLongDouble) {
          long double v = va_arg(args, long double);
          if (!AppendNumber(out, printfFormat + "L" + static_cast<char>(conversion), v)) return false;
        } else {
          double v = va_arg(args, double);
          if (!AppendNumber(out, printfFormat + static_cast<char>(conversion), v)) return false;
        }
        break;
      }
      case u'p': {
        // Windows prints a pointer as upper-case hex digits padded to the pointer's width.
        void* v = va_arg(args, void*);
        char digits[32];
        // Only width and '-' apply. On a 64-bit build, 0x1234 prints as "0000000000001234".
        int n = std::snprintf(digits, sizeof digits, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(v)));
        std::u16string text;
        AppendAscii(text, digits, static_cast<std::size_t>(n));
        AppendField(out, text, left, width, false);
        break;
      }
      case u'c':
      case u'C': {
        // h always means narrow. Upper-case C and S are narrow unless l or w is given, while
        // lower-case c and s are wide unless h is given.
        bool narrow =
            size == Size::kShort || (conversion == u'C' && size != Size::kLong && size != Size::kWide);
        int v = va_arg(args, int);
        char16_t unit =
            narrow ? static_cast<char16_t>(static_cast<unsigned char>(v)) : static_cast<char16_t>(v);
        AppendField(out, std::u16string_view(&unit, 1), left, width, zero && !left);
        break;
      }
      case u's':
      case u'S': {
        bool narrow =
            size == Size::kShort || (conversion == u'S' && size != Size::kLong && size != Size::kWide);
        std::u16string text;
        if (narrow) {
          const char* s = va_arg(args, const char*);
          if (!s) {
            // A null pointer prints "(null)", which precision can cut: %.3s gives "(nu".
            text = u"(null)";
          } else if (precision >= 0) {
            // For narrow text, precision first limits the bytes read through strnlen, which are
            // then decoded as UTF-8; the cut below applies again to the units.
            text = FromUtf8(std::string_view(s, ::strnlen(s, static_cast<std::size_t>(precision))));
          } else {
            text = FromUtf8(s);
          }
        } else {
          const WCHAR* s = va_arg(args, const WCHAR*);
          if (!s) {
            text = u"(null)";
          } else if (precision >= 0) {
            std::size_t n = 0;
            while (n < static_cast<std::size_t>(precision) && s[n]) ++n;
            text.assign(s, n);
          } else {
            text = s;
          }
        }
        // Precision counts result units, so decoded text longer than precision is cut here.
        if (precision >= 0 && text.size() > static_cast<std::size_t>(precision))
          text.resize(static_cast<std::size_t>(precision));
        AppendField(out, text, left, width, zero && !left);
        break;
      }
      default:
        return false;  // %n and unknown conversions
    }
  }
  return true;
}

}  // namespace

std::u16string FormatWideV(const WCHAR* format, va_list args, bool* ok) {
  std::u16string out;
  bool good = FormatInto(out, format, args);
  if (ok) *ok = good;
  // On failure the output is cleared, so callers never get a partial string; ok is optional.
  if (!good) out.clear();
  return out;
}

std::u16string FormatWide(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  // FormatWide has no failure flag, so a bad format shows only as an empty result.
  std::u16string out = FormatWideV(format, args);
  va_end(args);
  return out;
}

int _vsnwprintf_s(WCHAR* buf, std::size_t count, std::size_t maxCount, const WCHAR* format, va_list args) {
  if (!buf || count == 0) {
    errno = EINVAL;
    return -1;
  }
  bool ok;
  std::u16string text = FormatWideV(format, args, &ok);
  if (!ok) {
    buf[0] = 0;
    errno = EINVAL;
    return -1;
  }
  std::size_t limit;
  // With _TRUNCATE, as much as fits in count - 1 units is written, and -1 means it was cut. For
  // example, count 5 with "abcdef" gives "abcd" and -1.
  if (maxCount == _TRUNCATE) {
    limit = count - 1;
  } else if (maxCount < count) {
    limit = maxCount;
  } else {
    // Otherwise the whole text must fit; if not, the buffer is emptied and ERANGE is set.
    if (text.size() > count - 1) {
      buf[0] = 0;
      errno = ERANGE;
      return -1;
    }
    limit = text.size();
  }
  bool cut = text.size() > limit;
  std::size_t n = cut ? limit : text.size();
  std::copy_n(text.begin(), n, buf);
  buf[n] = 0;
  return cut ? -1 : static_cast<int>(n);
}

int _snwprintf_s(WCHAR* buf, std::size_t count, std::size_t maxCount, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnwprintf_s(buf, count, maxCount, format, args);
  va_end(args);
  return r;
}

int vswprintf_s(WCHAR* buf, std::size_t count, const WCHAR* format, va_list args) {
  if (!buf || count == 0) {
    errno = EINVAL;
    return -1;
  }
  bool ok;
  std::u16string text = FormatWideV(format, args, &ok);
  // No truncation is offered: text longer than count - 1 units empties the buffer with ERANGE, and
  // a bad format sets EINVAL.
  if (!ok || text.size() > count - 1) {
    buf[0] = 0;
    errno = ok ? ERANGE : EINVAL;
    return -1;
  }
  std::copy(text.begin(), text.end(), buf);
  buf[text.size()] = 0;
  return static_cast<int>(text.size());
}

int swprintf_s(WCHAR* buf, std::size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vswprintf_s(buf, count, format, args);
  va_end(args);
  return r;
}

// ===================================================================================== wide stream I/O

namespace {

// Writes units to a stream in its own encoding; the number of units written or -1.
int PutUnits(FILE* stream, std::u16string_view text) {
  if (!stream) {
    errno = EINVAL;
    return -1;
  }
  // UTF-16 streams get each unit as two little-endian bytes; StreamWrite then adds CR units before
  // LF units.
  if (KindOf(stream) == TextKind::kUtf16) {
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
      bytes.push_back(static_cast<unsigned char>(c & 0xFF));
      bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return -1;
  } else {
    // Every other stream, plain binary ones included, gets one byte per unit with '?' for anything
    // non-ASCII.
    std::string narrow = ToNarrowAscii(text);
    if (std::fwrite(narrow.data(), 1, narrow.size(), stream) != narrow.size()) return -1;
  }
  // The count is in units, not bytes.
  return static_cast<int>(text.size());
}

// Reads units from a stream in its own encoding, with one unit of look-ahead that is given back to
// the stream when the reader ends.
class UnitReader {
 public:
  // The encoding is looked up once, when the reader is made.
  explicit UnitReader(FILE* stream) : stream_(stream), kind_(KindOf(stream)) {}
  ~UnitReader() {
    if (!havePeek_) return;
    // Peeked bytes go back in reverse order, so the stream returns them in their original order.
    for (int i = peekLength_ - 1; i >= 0; --i) std::ungetc(peekBytes_[i], stream_);
  }
  // The next unit without taking it; -1 at the end of the input.
  int Peek() {
    if (!havePeek_) Fetch();
    return peek_;
  }
  // At the end of input Get returns -1 and leaves nothing to give back.
  int Get() {
    int c = Peek();
    havePeek_ = false;
    return c;
  }

 private:
  void Fetch() {
    havePeek_ = true;
    peekLength_ = 0;
    peek_ = -1;
    int b = std::fgetc(stream_);
    // At end of input havePeek_ stays false, so every later Peek tries the stream again.
    if (b == EOF) {
      havePeek_ = false;
      return;
    }
    peekBytes_[peekLength_++] = static_cast<unsigned char>(b);
    if (kind_ == TextKind::kUtf16) {
      int b2 = std::fgetc(stream_);
      if (b2 == EOF) {
        // A lone final byte in UTF-16 input reads as a unit of its own value.
        peek_ = b;  // a dangling byte reads as one unit
        return;
      }
      peekBytes_[peekLength_++] = static_cast<unsigned char>(b2);
      peek_ = b | (b2 << 8);
    } else if (kind_ == TextKind::kUtf8 && b >= 0x80) {
      // need is 0 for four-byte leads and stray continuation bytes, so only that byte is taken and
      // it reads as U+FFFD.
      std::size_t need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
      while (need && static_cast<std::size_t>(peekLength_) < need) {
        int t = std::fgetc(stream_);
        if (t == EOF) break;
        peekBytes_[peekLength_++] = static_cast<unsigned char>(t);
      }
      char32_t cp;
      std::string_view bytes(reinterpret_cast<const char*>(peekBytes_),
                             static_cast<std::size_t>(peekLength_));
      // The decode must use exactly the bytes gathered and stay in the BMP. For example, C3 A9
      // gives 0xE9, while C3 41 gives U+FFFD with both bytes taken.
      peek_ = DecodeUtf8(bytes, 0, &cp) == bytes.size() && cp < 0x10000 ? static_cast<int>(cp) : 0xFFFD;
    } else {
      peek_ = b;
    }
  }

  FILE* stream_;
  TextKind kind_;
  bool havePeek_ = false;
  int peek_ = -1;
  unsigned char peekBytes_[4] = {0, 0, 0, 0};
  int peekLength_ = 0;
};

bool IsWideSpace(int c) {
  // ASCII tab through CR and space count as space, as do the Unicode no-break, space-separator,
  // line- and paragraph-separator code points listed.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void SkipSpace(UnitReader& in) {
  while (in.Peek() >= 0 && IsWideSpace(in.Peek())) in.Get();
}

}  // namespace

int vfwprintf(FILE* stream, const WCHAR* format, va_list args) {
  bool ok;
  std::u16string text = FormatWideV(format, args, &ok);
  if (!ok) {
    errno = EINVAL;
    return -1;
  }
  // vfwprintf returns units written, not bytes; a bad format writes nothing.
  return PutUnits(stream, text);
}

int fwprintf(FILE* stream, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vfwprintf(stream, format, args);
  va_end(args);
  return r;
}

int fputws(const WCHAR* text, FILE* stream) {
  if (!text) return EOF;
  // Returns 0 on success and EOF for a null text or a failed write.
  return PutUnits(stream, text) < 0 ? EOF : 0;
}

// Skips space and then takes units up to the next space. Units past capacity - 1 are consumed and
// dropped, so the buffer always ends with a terminator. It returns false only for bad arguments or
// when input ends before a word, and the space after the word goes back to the stream when the
// reader ends.
bool ReadWideWord(FILE* stream, WCHAR* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return false;
  buffer[0] = 0;
  if (!stream) return false;
  UnitReader in(stream);
  SkipSpace(in);
  if (in.Peek() < 0) return false;
  std::size_t n = 0;
  while (in.Peek() >= 0 && !IsWideSpace(in.Peek())) {
    int c = in.Get();
    if (n + 1 < capacity) buffer[n++] = static_cast<WCHAR>(c);
  }
  buffer[n] = 0;
  return true;
}

// Handles %d, %i and %u (decimal only), %s, %S, %c and %C, with '*' suppression, widths and the h,
// l, ll, w and I64 modifiers. A literal mismatch or an unknown conversion stops the scan. The
// result is the number of values assigned, or EOF when input ended before any conversion
// completed.
int fwscanf(FILE* stream, const WCHAR* format, ...) {
  if (!stream || !format) {
    errno = EINVAL;
    return EOF;
  }
  va_list args;
  va_start(args, format);
  int assigned = 0;
  bool converted = false;  // a conversion has completed (so the end of input is not EOF)
  bool inputEnded = false;
  UnitReader in(stream);
  for (const WCHAR* p = format; *p;) {
    if (IsWideSpace(*p)) {
      SkipSpace(in);
      ++p;
      continue;
    }
    // A literal unit, or %% for a literal '%'; only %% skips space before matching.
    if (*p != u'%' || p[1] == u'%') {
      WCHAR expect = *p;
      p += *p == u'%' ? 2 : 1;
      if (expect == u'%') SkipSpace(in);
      if (in.Peek() < 0) {
        inputEnded = true;
        break;
      }
      if (in.Peek() != expect) break;
      in.Get();
      continue;
    }
    ++p;
    bool store = true;
    if (*p == u'*') {
      store = false;
      ++p;
    }
    std::size_t width = 0;
    // The width is capped at 2^30 so that long digit runs cannot overflow.
    for (; IsDigit(*p); ++p) width = std::min<std::size_t>(width * 10 + (*p - u'0'), 1u << 30);
    Size size = Size::kDefault;
    if (p[0] == u'h') {
      size = Size::kShort, ++p;
    } else if (p[0] == u'l' && p[1] == u'l') {
      size = Size::kLongLong, p += 2;
    } else if (p[0] == u'l') {
      size = Size::kLong, ++p;
    } else if (p[0] == u'w') {
      size = Size::kWide, ++p;
    } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      size = Size::kLongLong, p += 3;
    }
    char16_t conversion = *p;
    if (conversion == 0) break;
    ++p;
    bool failed = false;
    switch (conversion) {
      case u'd':
      case u'i':
      case u'u': {
        SkipSpace(in);
        if (in.Peek() < 0) {
          inputEnded = true;
          failed = true;
          break;
        }
        std::size_t limit = width ? width : SIZE_MAX;
        std::size_t used = 0;
        bool negative = false;
        // A sign counts toward the width, so "%1d" on "-5" takes only the sign and fails.
        if ((in.Peek() == u'-' || in.Peek() == u'+') && used < limit) {
          negative = in.Get() == u'-';
          ++used;
        }
        unsigned long long value = 0;
        bool digits = false;
        while (used < limit && in.Peek() >= u'0' && in.Peek() <= u'9') {
          value = value * 10 + static_cast<unsigned>(in.Get() - u'0');
          digits = true;
          ++used;
        }
        // A sign with no digits fails, and the sign stays consumed.
        if (!digits) {
          failed = true;
          break;
        }
        // Negation happens in unsigned arithmetic, and the casts below bring it back: "-5" gives
        // 2^64 - 5, which stores as -5.
        if (negative) value = 0 - value;
        converted = true;
        if (store) {
          // ll and I64 store a long long, h a short, and every other size an int.
          if (size == Size::kLongLong) {
            *va_arg(args, long long*) = static_cast<long long>(value);
          } else if (size == Size::kShort) {
            *va_arg(args, short*) = static_cast<short>(value);
          } else {
            *va_arg(args, int*) = static_cast<int>(static_cast<unsigned int>(value));
          }
          ++assigned;
        }
        break;
      }
      case u's':
      case u'S':
      case u'c':
      case u'C': {
        bool isString = conversion == u's' || conversion == u'S';
        // The narrow rule matches the one in FormatInto.
        bool narrow = size == Size::kShort || ((conversion == u'S' || conversion == u'C') &&
                                               size != Size::kLong && size != Size::kWide);
        if (isString) SkipSpace(in);
        if (in.Peek() < 0) {
          inputEnded = true;
          failed = true;
          break;
        }
        // %c without a width reads one unit; %s without one reads to the next space.
        std::size_t limit = width ? width : (isString ? SIZE_MAX : 1);
        WCHAR* wide = nullptr;
        char* bytes = nullptr;
        if (store) {
          if (narrow) {
            bytes = va_arg(args, char*);
          } else {
            wide = va_arg(args, WCHAR*);
          }
        }
        std::size_t n = 0;
        while (n < limit && in.Peek() >= 0 && !(isString && IsWideSpace(in.Peek()))) {
          int c = in.Get();
          if (wide) wide[n] = static_cast<WCHAR>(c);
          // Narrow targets get the low byte, or '?' for units at or above 0x100; U+00E9 stores as
          // 0xE9.
          if (bytes) bytes[n] = c < 0x100 ? static_cast<char>(c) : '?';
          ++n;
        }
        // %Nc must read exactly N units; fewer means the input ended, which also counts toward
        // EOF.
        if (!isString && n < limit) {
          failed = true;  // %Nc needs N units
          inputEnded = true;
          break;
        }
        // Only strings get a terminator; %c writes exactly the units it read.
        if (isString) {
          if (wide) wide[n] = 0;
          if (bytes) bytes[n] = 0;
        }
        converted = true;
        if (store) ++assigned;
        break;
      }
      default:
        failed = true;
        break;
    }
    if (failed) break;
  }
  va_end(args);
  if (inputEnded && !converted) return EOF;
  return assigned;
}

// ===================================================================================== wide strings

std::size_t wcslen(const WCHAR* text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    // Units are compared as unsigned 16-bit values, and the result is always -1, 0 or 1.
    if (*a != *b) return *a < *b ? -1 : 1;
    if (!*a) return 0;
  }
}

int wcsncmp(const WCHAR* a, const WCHAR* b, std::size_t maxCount) {
  // Stops at the first difference, or at a terminator both share, within maxCount.
  for (std::size_t i = 0; i < maxCount; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (!a[i]) return 0;
  }
  return 0;
}

// Folds ASCII capitals and Latin-1 capitals 0xC0 to 0xDE except 0xD7; for example, 0xC9 becomes
// 0xE9. All other units are returned unchanged.
WCHAR ToLowerWide(WCHAR c) {
  if (c >= u'A' && c <= u'Z') return static_cast<WCHAR>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<WCHAR>(c + 32);
  return c;
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t maxCount) {
  if (!a || !b) {
    errno = EINVAL;
    // A null argument returns INT_MAX and sets EINVAL.
    return INT_MAX;
  }
  for (std::size_t i = 0; i < maxCount; ++i) {
    WCHAR x = ToLowerWide(a[i]), y = ToLowerWide(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
  // SIZE_MAX acts as no limit; the comparison ends at the first difference or terminator.
  return _wcsnicmp(a, b, SIZE_MAX);
}

errno_t wcsncpy_s(WCHAR* dst, std::size_t count, const WCHAR* src, std::size_t maxCount) {
  // A null or zero-sized destination returns EINVAL without writing anything.
  if (!dst || count == 0) return EINVAL;
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  std::size_t n = 0;
  while (n < maxCount && src[n]) {
    // At most count - 1 units fit before the terminator. _TRUNCATE keeps those and returns
    // STRUNCATE; otherwise the destination is emptied with ERANGE. For example, count 4, "abcdef"
    // and _TRUNCATE give "abc".
    if (n + 1 >= count) {
      if (maxCount == _TRUNCATE) {
        dst[n] = 0;
        return STRUNCATE;
      }
      dst[0] = 0;
      return ERANGE;
    }
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
  return 0;
}

errno_t wcscpy_s(WCHAR* dst, std::size_t count, const WCHAR* src) {
  if (!dst || count == 0) return EINVAL;
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  std::size_t n = 0;
  while (src[n]) ++n;
  // n counts units without the terminator, so count 3 fits "ab" and fails on "abc".
  if (n >= count) {
    dst[0] = 0;
    return ERANGE;
  }
  std::copy_n(src, n + 1, dst);
  return 0;
}

errno_t wcscat_s(WCHAR* dst, std::size_t count, const WCHAR* src) {
  if (!dst || count == 0) return EINVAL;
  std::size_t start = 0;
  while (start < count && dst[start]) ++start;
  if (start == count || !src) {
    dst[0] = 0;
    return EINVAL;  // dst is not terminated inside its buffer
  }
  std::size_t n = 0;
  while (src[n]) ++n;
  // The joined text plus its terminator must fit. For example, "abc" in count 6 plus "de" gives 3
  // + 2 = 5 < 6 and succeeds as "abcde".
  if (start + n >= count) {
    dst[0] = 0;
    return ERANGE;
  }
  std::copy_n(src, n + 1, dst + start);
  return 0;
}
