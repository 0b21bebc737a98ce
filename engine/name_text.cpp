/*
 * Answers the two name-text questions with one LC_CTYPE locale built on first use: the
 * environment's when its codeset is UTF-8, else C.UTF-8, else C. Only when none of these can be
 * made do both fall back to ASCII-only checks.
 */
#include "engine/name_text.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstring>

namespace {

locale_t NameLocale() {
  // Built once and never freed; a non-UTF-8 environment locale is freed before the next choice is
  // tried.
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (l && std::strcmp(nl_langinfo_l(CODESET, l), "UTF-8") != 0) {
      freelocale(l);
      l = static_cast<locale_t>(0);
    }
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return locale;
}

bool IsSurrogate(WCHAR unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// One case for every character: upper, then lower, so that letters with two lower forms (the
// Greek final sigma) meet as well.
wint_t FoldCase(WCHAR unit) {
  const wint_t c = unit;
  if (IsSurrogate(unit)) return c;
  const locale_t l = NameLocale();
  if (!l) return unit < 0x80 ? static_cast<wint_t>(towlower(towupper(c))) : c;
  return towlower_l(towupper_l(c, l), l);
}

}  // namespace

bool IsAlphanumericInLocale(WCHAR unit) {
  if (IsSurrogate(unit)) return false;
  const locale_t l = NameLocale();
  if (!l) return unit < 0x80 && iswalnum(static_cast<wint_t>(unit));
  return iswalnum_l(static_cast<wint_t>(unit), l) != 0;
}

bool SameProfileName(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    // Both strings are walked together, so a name that is a prefix of the other fails at the first
    // terminator that meets a character.
    if (FoldCase(*a) != FoldCase(*b)) return false;
    if (!*a) return true;
  }
}
