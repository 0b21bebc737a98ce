#include "platform/crt.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

#ifdef __GLIBC__
// Blocks of 4 MiB and more (a picture being decoded, a texture's system copy) are mapped for
// themselves and handed back to the system when freed, as the Windows heap does with large blocks.
// The C library otherwise raises that limit to the size of the first such block freed, and from
// then on keeps the freed pictures of every screen change in its heap, where later blocks of other
// sizes seldom fit them: about a tenth of the process's memory over a whole game.
// Setting that limit also stops the library from raising the one for giving back the heap's free
// top (128 KiB unless set): kept that low, blocks of a few hundred KiB freed and taken again every
// frame would be handed back and faulted in again each time. It is set where the library would
// have put it, twice the mapping limit.
// One heap for every thread: the library otherwise gives threads that allocate while another holds
// the heap heaps of their own and keeps what is freed in them. The threads that allocate here are
// short-lived (the sound decoders, the picture prefetch) or the graphics driver's, which allocate
// little, so those heaps held mostly freed decoding buffers: about 14 MB of resident memory over a
// course, for no time that could be measured.
[[maybe_unused]] const bool g_heapSettingsTaken = mallopt(M_MMAP_THRESHOLD, 4 << 20) == 1 &&
                                                  mallopt(M_TRIM_THRESHOLD, 8 << 20) == 1 &&
                                                  mallopt(M_ARENA_MAX, 1) == 1;
#endif

thread_local unsigned int t_randState = 1;

std::mutex g_clockMutex;
std::function<std::time_t()> g_clockHook;

std::time_t Now() {
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_clockHook) return g_clockHook();
  }
  return std::time(nullptr);
}

}  // namespace

// These two replace the C library's generator for the whole program (see crt.h).
extern "C" __attribute__((visibility("hidden"))) int rand(void) noexcept {
  t_randState = t_randState * 214013u + 2531011u;
  return static_cast<int>((t_randState >> 16) & 0x7FFFu);
}

extern "C" __attribute__((visibility("hidden"))) void srand(unsigned int seed) noexcept {
  t_randState = seed;
}

char* _strtime(char* buffer9) {
  std::time_t now = Now();
  std::tm local{};
  if (!localtime_r(&now, &local)) local = std::tm{};
  const int parts[3] = {local.tm_hour, local.tm_min, local.tm_sec};
  for (int i = 0; i < 3; ++i) {
    unsigned v = static_cast<unsigned>(parts[i]) % 100u;
    buffer9[i * 3] = static_cast<char>('0' + v / 10);
    buffer9[i * 3 + 1] = static_cast<char>('0' + v % 10);
    buffer9[i * 3 + 2] = i < 2 ? ':' : '\0';
  }
  return buffer9;
}

void SetClockHookForTests(std::function<std::time_t()> hook) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_clockHook = std::move(hook);
}
