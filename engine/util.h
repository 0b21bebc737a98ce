// Small shared helpers: the program folder, the binary readers of the resource formats, hit tests,
// the four-int box, the ease-in-out curve and a float ceiling.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/wintypes.h"

struct SpriteBox {
  int x, y, width, height;
};

// The program's own path cut after its last backslash (a backslash at position 0 does not
// count): "C:\Games\prog.exe" -> "C:\Games\". A path without such a backslash keeps its first
// character only; an empty path stays empty. capacity is in units, terminating zero included.
void GetExeFolder(WCHAR* buffer, int capacity);
// The cut GetExeFolder applies, on any path held in the buffer.
void CutAfterLastBackslash(WCHAR* path);

// Binary readers. A short read yields 0 (the bytes that were read are not used); the FILE's
// feof/ferror state is then set, and the forms with `ok` report it (false on a short read).
std::uint8_t ReadByteFromFile(FILE* file);
std::uint8_t ReadByteFromFile(FILE* file, bool* ok);
// Little-endian.
std::uint16_t ReadWordFromFile(FILE* file);
std::uint16_t ReadWordFromFile(FILE* file, bool* ok);
// Reads a field whose size the two masks of a sprite-set header give: selector only in byteMask
// 1 byte, only in wordMask 2 bytes (both sign-extended when isSigned, else zero-extended), in both
// 4 bytes (as read). In neither: reads nothing, logs "ReadVariableFormat -> invalid params" and
// returns 666 (`ok` is then false as well).
std::int32_t ReadVariableFormat(FILE* file, std::uint16_t wordMask, std::uint16_t byteMask,
                                std::uint16_t selector, bool isSigned);
std::int32_t ReadVariableFormat(FILE* file, std::uint16_t wordMask, std::uint16_t byteMask,
                                std::uint16_t selector, bool isSigned, bool* ok);

// left <= x <= left + width and top <= y <= top + height (the right and bottom edges belong).
bool IsPointInRect(int x, int y, int left, int top, int width, int height);
// The same test on g_mouseX, g_mouseY.
bool IsMouseInRect(int left, int top, int width, int height);
// 3t^2 - 2t^3 (the Hermite curve from (0,0) to (1,1) with flat ends); t is not clamped.
float EaseInOut(float t);
