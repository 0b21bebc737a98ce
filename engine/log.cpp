#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/globals.h"
#include "platform/crt.h"
#include "platform/winfile.h"

namespace {

// Opens the log for one record and writes the time-of-day prefix; null when it cannot be opened.
// When start-up found no user-data folder the record goes to the standard error stream rather
// than to a file in whatever folder the program was started from.
FILE* BeginRecord() {
  FILE* file = stderr;
  if (!g_noUserDataFolder) {
    WCHAR path[MAX_PATH];
    if (swprintf_s(path, MAX_PATH, u"%serror.log", g_userDataFolder) < 0) return nullptr;
    file = _wfopen(path, u"at");
    if (!file) return nullptr;
  }
  char time[9];
  std::fprintf(file, "%s\t", _strtime(time));
  return file;
}

void EndRecord(FILE* file) {
  if (file == stderr)
    std::fflush(file);
  else
    std::fclose(file);
}

}  // namespace

void LogMessage(const char* format, ...) {
  FILE* file = BeginRecord();
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  EndRecord(file);
}

void LogMessageW(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = FormatWideV(format, args);
  va_end(args);
  LogTextW(text.c_str());
}

void LogText(const char* text) {
  FILE* file = BeginRecord();
  if (!file) return;
  if (text) std::fputs(text, file);
  EndRecord(file);
}

void LogTextW(const WCHAR* text) {
  std::string narrow = text ? ToNarrowAscii(text) : std::string();
  LogText(narrow.c_str());
}
