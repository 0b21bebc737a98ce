#include "platform/present_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using platform::PresentPacer;

namespace {

constexpr std::int64_t kMs = 1'000'000;

// A made-up clock: each frame takes `work` ns before its present, the swap itself `swap` ns, and
// the pacer's sleep is carried out exactly. Returns the times the swaps began.
struct FakeFrames {
  explicit FakeFrames(PresentPacer& p) : pacer(p) {}
  PresentPacer& pacer;
  std::int64_t now = 0;
  std::vector<std::int64_t> swapStarts;
  std::int64_t slept = 0;

  void Frames(int n, std::int64_t work, std::int64_t swap) {
    for (int i = 0; i < n; ++i) {
      now += work;
      const std::int64_t sleep = pacer.SleepBeforeSwap(now);
      slept += sleep;
      now += sleep;
      swapStarts.push_back(now);
      const std::int64_t start = now;
      now += swap;
      pacer.AfterSwap(start, now);
    }
  }
};

// Every swap from `first` on began exactly one period after the one before.
void ExpectOnePeriodApart(const std::vector<std::int64_t>& swapStarts, std::size_t first,
                          std::int64_t period) {
  for (std::size_t i = first + 1; i < swapStarts.size(); ++i)
    ASSERT_EQ(period, swapStarts[i] - swapStarts[i - 1]) << "swap " << i;
}

}  // namespace

TEST(PresentPacer, ADriverThatIgnoresTheSwapIntervalIsPacedToTheRefreshWithoutDrift) {
  PresentPacer pacer;
  pacer.SetRefreshRate(60);
  FakeFrames run(pacer);
  // 2 ms frames: the first window runs free, then the pacer learns and holds them to 60 a second.
  run.Frames(PresentPacer::kWindow, 2 * kMs, 0);
  EXPECT_TRUE(pacer.Pacing());
  run.slept = 0;
  const std::size_t from = run.swapStarts.size();
  run.Frames(600, 2 * kMs, 0);
  const std::int64_t period = pacer.Period();
  ExpectOnePeriodApart(run.swapStarts, from + 1, period);
  // The 599 frames after the first paced one: exactly 598 periods from the second, no drift.
  EXPECT_EQ(598 * period, run.swapStarts.back() - run.swapStarts[from + 1]);
  EXPECT_GT(run.slept, 0);
}

TEST(PresentPacer, ASwapThatWaitsForTheRefreshIsNeverDelayed) {
  PresentPacer pacer;
  pacer.SetRefreshRate(60);
  FakeFrames run(pacer);
  // Vsync works: the swap blocks until the refresh, so presents come one period apart.
  const std::int64_t period = pacer.Period();
  run.Frames(300, 3 * kMs, period - 3 * kMs);
  EXPECT_FALSE(pacer.Pacing());
  EXPECT_EQ(0, run.slept);
}

TEST(PresentPacer, ImmediatePresentsAreNotPacedAndALateFrameRestartsTheDeadlines) {
  PresentPacer pacer;
  pacer.SetRefreshRate(0);  // unknown: 60 Hz
  EXPECT_EQ(1'000'000'000 / 60, pacer.Period());
  pacer.SetEnabled(false);
  pacer.Restart(true);  // even when told the driver will not wait
  FakeFrames run(pacer);
  run.Frames(200, 1 * kMs, 0);
  EXPECT_FALSE(pacer.Pacing());
  EXPECT_EQ(0, run.slept);

  pacer.SetEnabled(true);
  pacer.Restart(true);  // the driver said no at once: paced from the first frame
  run.Frames(10, 1 * kMs, 0);
  EXPECT_TRUE(pacer.Pacing());
  // One frame of 100 ms: no burst of unslept frames afterwards to catch up.
  run.Frames(1, 100 * kMs, 0);
  const std::size_t late = run.swapStarts.size() - 1;
  run.Frames(5, 1 * kMs, 0);
  for (std::size_t i = late + 1; i < run.swapStarts.size(); ++i)
    EXPECT_EQ(pacer.Period(), run.swapStarts[i] - run.swapStarts[i - 1]);
}

TEST(PresentPacer, PacingStopsWhenTheSwapStartsWaitingForTheRefresh) {
  PresentPacer pacer;
  pacer.SetRefreshRate(60);
  pacer.Restart(true);
  FakeFrames run(pacer);
  run.Frames(5, 1 * kMs, 0);
  EXPECT_TRUE(pacer.Pacing());
  // The swap now blocks for most of a period by itself.
  run.Frames(2 * PresentPacer::kWindow, 1 * kMs, pacer.Period() - 2 * kMs);
  EXPECT_FALSE(pacer.Pacing());
}

// A software driver whose swap is slow work (over half a period) but does not wait for the
// refresh: pacing stops once, the presents still come faster than the refresh, and pacing resumes
// for good, one present a period.
TEST(PresentPacer, ASlowSwapThatDoesNotWaitForTheRefreshIsStillPaced) {
  PresentPacer pacer;
  pacer.SetRefreshRate(60);
  pacer.Restart(true);
  FakeFrames run(pacer);
  run.Frames(4 * PresentPacer::kWindow, 4 * kMs, 9 * kMs);  // 13 ms a frame unpaced
  EXPECT_TRUE(pacer.Pacing());
  const std::size_t from = run.swapStarts.size();
  run.Frames(300, 4 * kMs, 9 * kMs);
  EXPECT_TRUE(pacer.Pacing());
  ExpectOnePeriodApart(run.swapStarts, from + 1, pacer.Period());
}

// Frames only a little faster than the refresh (71 a second at 60 Hz) are paced too; a swap that
// waits for the refresh never gives presents that much faster than the period.
TEST(PresentPacer, PresentsALittleFasterThanTheRefreshArePaced) {
  PresentPacer pacer;
  pacer.SetRefreshRate(60);
  FakeFrames run(pacer);
  run.Frames(PresentPacer::kWindow, 14 * kMs, 0);
  EXPECT_TRUE(pacer.Pacing());
  const std::size_t from = run.swapStarts.size();
  run.Frames(100, 14 * kMs, 0);
  ExpectOnePeriodApart(run.swapStarts, from + 1, pacer.Period());
}
