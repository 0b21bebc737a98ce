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
  // The letters players' names are written with: every letter of Latin-1 and Latin Extended-A
  // (the fonts draw the ligatures Æ and Œ condensed to the widest ASCII sign's width). A name
  // keeps every letter typed, as the name box takes only what the fonts can draw.
  a += u"\u00AA\u00B5\u00BA";  // ª µ º
  for (char16_t c = 0xC0; c <= 0x17F; ++c)
    if (c != 0xD7 && c != 0xF7) a += c;  // not × and ÷
  return a;
}

void WrapTexts(std::vector<std::string>& texts, const std::vector<WrapRule>& rules,
               const std::vector<int> (&glyphWidths)[4]) {
  const std::u16string alphabet = Alphabet();
  for (const WrapRule& rule : rules) {
    if (rule.font < 0 || rule.font > 3) continue;
    const std::vector<int>& widths = glyphWidths[rule.font];
    if (widths.empty()) continue;
    const int space = widths[0] / 3;
    auto wordWidth = [&](const std::string& word) {
      int w = 0;
      for (char c : word) {
        const std::size_t g = alphabet.find(static_cast<char16_t>(static_cast<unsigned char>(c)));
        if (g < widths.size()) w += widths[g];
      }
      return w;
    };
    for (int id = rule.first; id <= rule.last && id < static_cast<int>(texts.size()); ++id) {
      if (id < 0) continue;
      const std::string& text = texts[static_cast<std::size_t>(id)];
      std::string out, line, word;
      int lineWidth = 0;
      auto endWord = [&] {
        if (word.empty()) return;
        const int w = wordWidth(word);
        if (!line.empty() && lineWidth + space + w > rule.width) {
          out += line + "\n";
          line.clear();
          lineWidth = 0;
        }
        if (!line.empty()) {
          line += ' ';
          lineWidth += space;
        }
        line += word;
        lineWidth += w;
        word.clear();
      };
      for (char c : text) {
        if (c == ' ') {
          endWord();
        } else if (c == '\n') {
          endWord();
          out += line + "\n";
          line.clear();
          lineWidth = 0;
        } else {
          word += c;
        }
      }
      endWord();
      out += line;
      texts[static_cast<std::size_t>(id)] = out;
    }
  }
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
      // The texts are ASCII: a byte of a longer UTF-8 sequence would read as a Latin-1 letter.
      if (static_cast<unsigned char>(c) >= 0x80) {
        error = "string " + std::to_string(id) + " holds a byte outside ASCII: " + t;
        return false;
      }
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
