// The text rules of profile names, in the user's locale: which characters a name may hold (the
// name box accepts only those when a name is typed) and when two names are the same name.
#pragma once

#include "platform/wintypes.h"

// A UTF-16 unit is a letter or digit of the user's locale (LC_CTYPE from the environment when it
// is a UTF-8 locale, else C.UTF-8). A lone surrogate is half of a character outside the basic
// plane and counts as neither.
bool IsAlphanumericInLocale(WCHAR unit);

// The same name in any mix of cases, in every alphabet the locale knows: "Łukasz" and "łukasz",
// "Иван" and "иван", "Ann" and "ANN". Profile names are file names, so names that differ only in
// case are one name.
bool SameProfileName(const WCHAR* a, const WCHAR* b);
