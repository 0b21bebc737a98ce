/*
 * Implements the helpers in util.h. Each binary reader reads a fixed count of bytes into a zeroed
 * buffer, reports through ok whether all arrived, and builds its value only then, so a short read
 * never mixes stale bytes into the result.
 */
#include "engine/util.h"

#include <cmath>

#include "engine/globals.h"
#include "engine/log.h"
#include "platform/winfile.h"

void GetExeFolder(WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  buffer[0] = 0;
  DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(capacity));
  // When the path is truncated the returned length can equal capacity, so writing buffer[length]
  // would land one past the end; clamping puts the zero in the last unit (capacity 10, return 10,
  // zero at 9).
  if (length >= static_cast<DWORD>(capacity)) length = static_cast<DWORD>(capacity) - 1;
  buffer[length] = 0;
  CutAfterLastBackslash(buffer);
}

void CutAfterLastBackslash(WCHAR* path) {
  int length = static_cast<int>(wcslen(path));
  if (length == 0) return;
  // The scan stops at 1, so position 0 is never tested: for "C:\Games\prog.exe" it stops at 8 and
  // the zero goes to 9, while for "abc" it ends at 0 and leaves "a".
  int i = length - 1;
  while (i >= 1 && path[i] != u'\\') --i;
  // i is the last backslash at position 1 or later, or 0: keep up to and including it
  path[i + 1] = 0;
}

std::uint8_t ReadByteFromFile(FILE* file, bool* ok) {
  unsigned char b = 0;
  bool good = file && std::fread(&b, 1, 1, file) == 1;
  if (ok) *ok = good;
  return good ? b : 0;
}

std::uint8_t ReadByteFromFile(FILE* file) {
  return ReadByteFromFile(file, nullptr);
}

std::uint16_t ReadWordFromFile(FILE* file, bool* ok) {
  unsigned char b[2] = {0, 0};
  bool good = file && std::fread(b, 1, 2, file) == 2;
  if (ok) *ok = good;
  return good ? static_cast<std::uint16_t>(b[0] | (b[1] << 8)) : 0;
}

std::uint16_t ReadWordFromFile(FILE* file) {
  return ReadWordFromFile(file, nullptr);
}

std::int32_t ReadVariableFormat(FILE* file, std::uint16_t wordMask, std::uint16_t byteMask,
                                std::uint16_t selector, bool isSigned, bool* ok) {
  bool inWord = (wordMask & selector) != 0;
  bool inByte = (byteMask & selector) != 0;
  if (!inWord && !inByte) {
    LogMessage("ReadVariableFormat -> invalid params");
    if (ok) *ok = false;
    return 666;
  }
  unsigned char b[4] = {0, 0, 0, 0};
  std::size_t size = inWord && inByte ? 4 : inWord ? 2 : 1;
  bool good = file && std::fread(b, 1, size, file) == size;
  if (ok) *ok = good;
  if (!good) return 0;
  // The int8_t cast sign-extends: byte 0xFF gives -1 when isSigned, 255 otherwise.
  if (size == 1) return isSigned ? static_cast<std::int8_t>(b[0]) : b[0];
  if (size == 2) {
    auto word = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return isSigned ? static_cast<std::int16_t>(word) : word;
  }
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

std::int32_t ReadVariableFormat(FILE* file, std::uint16_t wordMask, std::uint16_t byteMask,
                                std::uint16_t selector, bool isSigned) {
  return ReadVariableFormat(file, wordMask, byteMask, selector, isSigned, nullptr);
}

bool IsPointInRect(int x, int y, int left, int top, int width, int height) {
  // Widening to long long keeps left + width from overflowing int, as with left near INT_MAX.
  long long right = static_cast<long long>(left) + width;
  long long bottom = static_cast<long long>(top) + height;
  return left <= x && x <= right && top <= y && y <= bottom;
}

bool IsMouseInRect(int left, int top, int width, int height) {
  return IsPointInRect(g_mouseX, g_mouseY, left, top, width, height);
}

float EaseInOut(float t) {
  // Hermite basis for the end point (the other three terms are zero): -2t^3 + 3t^2
  float t2 = t * t;
  float t3 = t2 * t;
  // For t = 0.5 this gives 0.75 - 0.25 = 0.5; for t = 0.25 it gives 0.1875 - 0.03125 = 0.15625.
  return -2.0f * t3 + 3.0f * t2;
}
