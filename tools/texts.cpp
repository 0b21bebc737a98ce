// The alphabet and the string-file encoder.
#include "engine/formats/string_format.h"
#include "tools/content.h"

namespace content {

std::u16string Alphabet() {
  // 0: a wide letter; 1-25 the other capitals; 26-51 small letters; 52-61 digits; 62-74
  // punctuation; 75 the caret; then the rarer signs.
  std::u16string a = u"W";
  for (char16_t c = u'A'; c <= u'Z'; ++c)
    if (c != u'W') a += c;
  for (char16_t c = u'a'; c <= u'z'; ++c) a += c;
  for (char16_t c = u'0'; c <= u'9'; ++c) a += c;
  a += u".,!?':;-()/%+";
  a += u'|';
  a += u"\"&#*=<>[]@_~$";
  return a;
}

bool BuildStringFile(const std::vector<std::string>& texts, std::vector<std::uint8_t>& out,
                     std::string& error) {
  formats::StringFileSource src;
  src.alphabet = Alphabet();
  for (size_t id = 0; id < texts.size(); ++id) {
    const std::string& t = texts[id];
    if (t.empty()) {
      error = "string " + std::to_string(id) + " is empty";
      return false;
    }
    std::u16string wide;
    for (char c : t) {
      const char16_t w = static_cast<char16_t>(static_cast<unsigned char>(c));
      if (w != u' ' && w != u'\n' && src.alphabet.find(w) == std::u16string::npos) {
        error = "string " + std::to_string(id) + " uses a character outside the alphabet: " + t;
        return false;
      }
      wide += w;
    }
    src.AddText(wide);
  }
  if (!formats::WriteStringFile(src, out)) {
    error = "string file layout failed";
    return false;
  }
  return true;
}

}  // namespace content
