#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/globals.h"
#include "platform/crt.h"
#include "platform/winfile.h"

namespace {

// Writes one record: the time of day "HH:MM:SS", a tab and the text. It goes to the log file, opened
// for this record only and never through a link planted in its place; when start-up found no
// user-data folder, when the file cannot be opened or written (a full disk, a read-only folder), or
// when it is not the player's alone (another user's, or reached by other names too: someone else
// could read it), to the standard error stream, so that no message is lost unseen.
void WriteRecord(const std::string& text) {
  char time[9];
  std::string record = _strtime(time);
  record += '\t';
  record += text;
  if (!g_noUserDataFolder) {
    WCHAR path[MAX_PATH];
    if (swprintf_s(path, MAX_PATH, u"%serror.log", g_userDataFolder) >= 0) {
      if (FILE* file = _wfopen(path, u"at")) {
        if (const int problem = PrivateFileProblem(file)) {
          std::fclose(file);
          const std::string note = record.substr(0, 9) + HostPath(path) + " is not written (" +
                                   FileErrorText(problem) +
                                   "): this record goes to the standard error stream\n";
          std::fwrite(note.data(), 1, note.size(), stderr);
        } else {
          bool ok = std::fwrite(record.data(), 1, record.size(), file) == record.size() &&
                    std::fflush(file) == 0 && !std::ferror(file);
          if (std::fclose(file) != 0) ok = false;
          if (ok) return;
        }
      }
    }
  }
  std::fwrite(record.data(), 1, record.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void LogMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  WriteRecord(text);
}

void LogMessageW(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = FormatWideV(format, args);
  va_end(args);
  LogTextW(text.c_str());
}

void LogText(const char* text) {
  WriteRecord(text ? text : "");
}

std::string PathForLog(const WCHAR* path) {
  if (!path) return std::string();
  std::string host = HostPath(path);
  if (!host.empty() || !path[0]) return host;
  // Not a path the file layer takes (too long, not valid UTF-16): its text, with the separators
  // turned all the same.
  std::u16string text = path;
  for (char16_t& c : text)
    if (c == u'\\') c = u'/';
  return ToUtf8(text);
}

void LogTextW(const WCHAR* text) {
  std::string narrow = text ? ToNarrowAscii(text) : std::string();
  LogText(narrow.c_str());
}
