// publishers.dat: the list of publisher splash pictures in the "Publishers" folder beside the
// program, one picture file name per line, shown in file order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

// Longest name a line may hold, in characters.
constexpr std::size_t kMaxSplashNameChars = 254;

// The picture names of a publishers.dat read whole. A line counts when its length with its line
// break is more than 3 characters; CR and LF are not part of a name; each byte becomes one
// character (its value). A line longer than kMaxSplashNameChars, a name that is not a plain file
// name (a separator, a drive colon, "." or "..", a NUL byte) and a name whose path in `folder`
// would not fit in MAX_PATH are left out.
std::vector<std::u16string> ParsePublisherList(std::string_view bytes, std::u16string_view folder);

// The folder of the splashes: "<exe folder>Publishers\".
std::u16string PublishersFolder();
// Reads "<exe folder>Publishers\publishers.dat" whole and parses it; false when it cannot be
// opened or read.
bool ReadPublisherList(std::vector<std::u16string>& names);
// Starts decoding the list's first picture on a worker thread, for the splash screen's first frame.
void PrefetchFirstSplash();
