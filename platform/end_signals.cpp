#include "platform/end_signals.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <iterator>

namespace {

constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Set by the handler, read by the message pump: lock-free, so safe in a signal handler.
std::atomic<int> g_noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_replaced[std::size(kEndSignals)];
bool g_installed = false;

extern "C" void NoteEndSignal(int signal) {
  g_noted.store(signal, std::memory_order_relaxed);
}

}  // namespace

namespace platform {

void CatchEndSignals() {
  // SDL would otherwise install its own SIGINT/SIGTERM handlers when its events start.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (g_installed) return;
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  // Calls the signal breaks into go on (a file being written, a wait for an event).
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    struct sigaction old {};
    sigaction(kEndSignals[i], nullptr, &old);
    g_replaced[i] = old;
    // Whoever started the game chose to have it ignore this one (nohup, a background job).
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(kEndSignals[i], &action, nullptr);
  }
  g_installed = true;
}

void ReleaseEndSignals() {
  if (!g_installed) return;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &g_replaced[i], nullptr);
  g_installed = false;
  g_noted.store(0, std::memory_order_relaxed);
}

int TakeEndSignal() {
  return g_noted.exchange(0, std::memory_order_relaxed);
}

}  // namespace platform
