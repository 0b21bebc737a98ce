// Paces presents to the display's refresh when the driver does not wait for it (a swap interval
// it ignores: virtual and remote displays, some compositors, software renderers). Pure logic on
// times in nanoseconds, so that it can be driven by a made-up clock; the device asks it how long to
// sleep before each swap and tells it how long the swap took.
//
// Whether the swap waits for the refresh is learnt from the presents themselves: while it does,
// presents cannot come faster than the refresh, and the pacer never sleeps (no added latency).
// Once a window of presents comes faster than the refresh, presents are paced: each swap
// waits for its own deadline, deadlines one refresh period apart (no drift: the next deadline is
// the last one plus the period, not "now" plus the period). A frame that comes late starts the
// deadlines afresh from its own time instead of hurrying the following frames. While paced, swaps
// that themselves take most of a period show the driver waits for the refresh again, and pacing
// stops, unless the presents then come faster than the refresh anyway (the swap was slow, not
// waiting), which resumes pacing for good.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

class PresentPacer {
 public:
  static constexpr int kWindow = 30;  // presents per judgement

  // refreshHz: the display's refresh rate; 0 or less when unknown (60 is used).
  void SetRefreshRate(int refreshHz) { period_ = 1'000'000'000 / (refreshHz > 0 ? refreshHz : 60); }
  // Unpaced presents (D3DPRESENT_INTERVAL_IMMEDIATE), or paced ones again. Forgets what was learnt.
  void SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart(false);
  }
  // The driver reports it will not wait (its swap interval is 0 after asking for 1): pace at once.
  void Restart(bool pacing) {
    pacing_ = pacing;
    count_ = 0;
    haveLast_ = false;
    haveDeadline_ = false;
    stoppedForLongSwap_ = false;
    longSwapIsWork_ = false;
  }

  // How long to sleep before the swap that is about to happen at time now.
  std::int64_t SleepBeforeSwap(std::int64_t now) {
    if (!enabled_ || !pacing_) return 0;
    if (!haveDeadline_ || now - deadline_ > period_) {
      // First paced frame, or a late one: the deadlines start from here.
      deadline_ = now;
      haveDeadline_ = true;
      return 0;
    }
    return std::clamp<std::int64_t>(deadline_ - now, 0, period_);
  }

  // After the swap: it began at swapStart (after any sleep) and returned at swapEnd.
  void AfterSwap(std::int64_t swapStart, std::int64_t swapEnd) {
    if (!enabled_) return;
    if (pacing_) deadline_ += period_;
    const std::int64_t interval = haveLast_ ? swapEnd - lastEnd_ : period_;
    lastEnd_ = swapEnd;
    haveLast_ = true;
    intervals_[static_cast<std::size_t>(count_)] = interval;
    swaps_[static_cast<std::size_t>(count_)] = swapEnd - swapStart;
    if (++count_ < kWindow) return;
    count_ = 0;
    if (!pacing_) {
      // Presents faster than the refresh (by more than a tenth, well beyond a waiting swap's
      // jitter): the swap does not wait for it. After pacing stopped for long swaps, such presents
      // show that the swap was slow work (a software driver's copy), not a wait for the refresh:
      // pacing resumes, and long swaps no longer stop it.
      if (Median(intervals_) < period_ * 9 / 10) {
        if (stoppedForLongSwap_) longSwapIsWork_ = true;
        pacing_ = true;
        haveDeadline_ = false;
      }
    } else if (!longSwapIsWork_ && Median(swaps_) > period_ / 2) {
      // The swap itself waits for the refresh again.
      pacing_ = false;
      stoppedForLongSwap_ = true;
    }
  }

  bool Pacing() const { return enabled_ && pacing_; }
  std::int64_t Period() const { return period_; }

 private:
  static std::int64_t Median(std::array<std::int64_t, kWindow> v) {
    std::nth_element(v.begin(), v.begin() + kWindow / 2, v.end());
    return v[kWindow / 2];
  }

  std::int64_t period_ = 1'000'000'000 / 60;
  bool enabled_ = true;
  bool pacing_ = false;
  int count_ = 0;
  bool haveLast_ = false, haveDeadline_ = false;
  bool stoppedForLongSwap_ = false;  // pacing stopped because swaps took over half a period
  bool longSwapIsWork_ = false;      // ... and presents then still came faster than the refresh
  std::int64_t lastEnd_ = 0, deadline_ = 0;
  std::array<std::int64_t, kWindow> intervals_{}, swaps_{};
};

}  // namespace platform
