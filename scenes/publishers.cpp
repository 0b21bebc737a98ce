/*
 * Reads splash image names from publishers.dat in the Publishers folder beside the executable and
 * prefetches the first one. ReadPublisherList loads the whole file, giving up past 1 MiB or on a
 * read error, and passes the bytes to ParsePublisherList. ParsePublisherList splits them into
 * lines and keeps only plain file names that fit the path limit. PrefetchFirstSplash chains the
 * two and hands the first full path to the platform prefetch.
 */
#include "scenes/publishers.h"

#include <cstdio>

#include "engine/globals.h"
#include "platform/d3dx9tex.h"
#include "platform/winfile.h"

namespace {

// Files larger than this are not a list of names.
constexpr long kMaxListBytes = 1 << 20;

bool IsPlainFileName(std::u16string_view name) {
  // Rejects . and .. and any name holding a slash, backslash, colon or NUL.
  if (name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c == u'\\' || c == u'/' || c == u':' || c == 0) return false;
  }
  return true;
}

}  // namespace

std::vector<std::u16string> ParsePublisherList(std::string_view bytes, std::u16string_view folder) {
  std::vector<std::u16string> names;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    const bool hasBreak = end != std::string_view::npos;
    if (!hasBreak) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pos = hasBreak ? end + 1 : end;

    // A CR before the line break belongs to the break.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    const std::size_t lengthWithBreak = line.size() + (hasBreak ? 1 : 0);
    // The length counts the line break; e.g. "ab\r\n" becomes "ab" plus 1, which is 3 and skipped.
    // A last line without a break needs four characters.
    if (lengthWithBreak <= 3) continue;
    if (line.size() > kMaxSplashNameChars) continue;

    std::u16string name;
    name.reserve(line.size());
    // Each byte is widened to one UTF-16 unit; multibyte sequences are not decoded.
    for (char c : line) name.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    if (!IsPlainFileName(name)) continue;
    // The folder, the name and a terminator must fit within MAX_PATH.
    if (folder.size() + name.size() + 1 > MAX_PATH) continue;
    names.push_back(std::move(name));
  }
  return names;
}

std::u16string PublishersFolder() {
  return std::u16string(g_exeFolder) + u"Publishers\\";
}

bool ReadPublisherList(std::vector<std::u16string>& names) {
  names.clear();
  const std::u16string folder = PublishersFolder();
  const std::u16string path = folder + u"publishers.dat";
  FILE* file = _wfopen(path.c_str(), u"rb");
  if (!file) return false;
  std::string bytes;
  char buffer[4096];
  std::size_t got = 0;
  bool ok = true;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, got);
    // Past the limit the whole read fails and names stays empty.
    if (bytes.size() > static_cast<std::size_t>(kMaxListBytes)) {
      ok = false;
      break;
    }
  }
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  if (!ok) return false;
  names = ParsePublisherList(bytes, folder);
  return true;
}

void PrefetchFirstSplash() {
  std::vector<std::u16string> names;
  if (!ReadPublisherList(names) || names.empty()) return;
  // Only the first listed name is prefetched.
  PlatformPrefetchImageFile((PublishersFolder() + names.front()).c_str());
}
