// The DirectSound layer's mixer, driven synchronously through the test hook.
#include "platform/dsound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Buffers made with these flags accept SetVolume, SetPan and SetFrequency;
// ControlsNeedTheirCapabilityFlags shows that a buffer created without them answers those calls
// with DSERR_CONTROLUNAVAIL.
constexpr DWORD kControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

// Each test gets a device from DirectSoundCreateForTests that mixes only when Mix calls
// DirectSoundMixForTests, so every output sample is fixed by the calls made before it. Buffers
// made by the helpers are kept in buffers_ and released in TearDown; a test that releases one
// itself first takes it out of buffers_ so it is released only once.
class DirectSoundMixer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DirectSoundCreateForTests(&ds_), DS_OK); }
  // The buffers go before the device that made them.
  void TearDown() override {
    for (IDirectSoundBuffer* b : buffers_) b->Release();
    SafeRelease(ds_);
  }

  // A buffer holding `samples` (interleaved when stereo) as 16-bit PCM.
  IDirectSoundBuffer* MakeBuffer16(const std::vector<std::int16_t>& samples, int channels, DWORD rate,
                                   DWORD flags = kControls) {
    // The byte rate is rate * channels * 2 and the block is channels * 2 bytes per frame, e.g.
    // stereo at 44100 gives 176400 bytes a second and 4-byte frames.
    WAVEFORMATEX f{WAVE_FORMAT_PCM,
                   static_cast<WORD>(channels),
                   rate,
                   rate * channels * 2,
                   static_cast<WORD>(channels * 2),
                   16,
                   0};
    // Two bytes per 16-bit sample.
    return Fill(f, samples.data(), samples.size() * 2, flags);
  }

  IDirectSoundBuffer* MakeBuffer8(const std::vector<std::uint8_t>& samples, int channels, DWORD rate) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM,
                   static_cast<WORD>(channels),
                   rate,
                   rate * channels,
                   static_cast<WORD>(channels),
                   8,
                   0};
    return Fill(f, samples.data(), samples.size(), kControls);
  }

  // The buffer is created exactly `bytes` long and locked whole with DSBLOCK_ENTIREBUFFER, which
  // ignores the offset and size; the first region must then cover every byte, so only p1 is
  // filled. On a failed creation the EXPECT records it and nullptr comes back.
  IDirectSoundBuffer* Fill(WAVEFORMATEX& f, const void* data, std::size_t bytes, DWORD flags) {
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, static_cast<DWORD>(bytes), 0, &f};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    if (!b) return nullptr;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1, bytes);
    std::memcpy(p1, data, n1);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    buffers_.push_back(b);
    return b;
  }

  // The duplicate shares the original's samples but has its own volume and play state, as
  // FourDuplicatesPlayIndependently shows.
  IDirectSoundBuffer* Duplicate(IDirectSoundBuffer* b) {
    IDirectSoundBuffer* d = nullptr;
    EXPECT_EQ(ds_->DuplicateSoundBuffer(b, &d), DS_OK);
    if (d) buffers_.push_back(d);
    return d;
  }

  // The output is always stereo interleaved 16-bit: frame i has its left sample at 2i and its
  // right at 2i + 1.
  std::vector<std::int16_t> Mix(int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    DirectSoundMixForTests(ds_, out.data(), frames);
    return out;
  }

  static DWORD Status(IDirectSoundBuffer* b) {
    // Starting nonzero means a GetStatus that writes nothing cannot pass for a stopped buffer's 0.
    DWORD s = 0xFFFF;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  // Number of leading frames before the output goes silent for good.
  static int AudibleFrames(const std::vector<std::int16_t>& out) {
    // The last nonzero sample's index halved gives its frame; one more makes a count, e.g. a last
    // sound at out[99] gives frame 49 and 50 frames. All-zero output gives -1 + 1 = 0; a gap of
    // silence before later sound still counts as audible.
    int last = -1;
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i] != 0) last = static_cast<int>(i / 2);
    return last + 1;
  }

  IDirectSound8* ds_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

TEST_F(DirectSoundMixer, VolumeIsHundredthsOfADecibel) {
  // A full second at 44100, so no 256-frame mix reaches its end.
  IDirectSoundBuffer* b = MakeBuffer16(std::vector<std::int16_t>(44100, 20000), 1, 44100);
  struct Case {
    LONG volume;
    double expectedDb;
  };
  for (Case c : {Case{0, 0.0}, Case{-600, -6.0}, Case{-2000, -20.0}, Case{-3500, -35.0}}) {
    // Stop keeps the position, so each case rewinds first.
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<std::int16_t> out = Mix(256);
    ASSERT_EQ(b->Stop(), DS_OK);
    // out[200] is the left sample of frame 100, well inside the mix; at -600 it is about 20000 *
    // 10^(-0.3) = 10024.
    const double measured = 20.0 * std::log10(out[200] / 20000.0);
    EXPECT_NEAR(measured, c.expectedDb, 0.05) << "volume " << c.volume;
    EXPECT_EQ(out[200], out[201]) << "a mono source plays on both channels";
  }
  // Plays on from where the last case stopped; only the level is checked.
  ASSERT_EQ(b->SetVolume(DSBVOLUME_MIN), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(AudibleFrames(Mix(256)), 0) << "the minimum volume is silent";
  LONG v = 0;
  // Volumes outside DSBVOLUME_MIN..0 are refused and the setting stays as it was, as GetVolume
  // then shows.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  ASSERT_EQ(b->GetVolume(&v), DS_OK);
  EXPECT_EQ(v, DSBVOLUME_MIN);
}

TEST_F(DirectSoundMixer, PanAttenuatesTheOppositeChannel) {
  IDirectSoundBuffer* b = MakeBuffer16(std::vector<std::int16_t>(4410, 10000), 1, 44100);
  // 10000 * 10^(-6/20) is about 5012 on the right; the left keeps its full level.
  ASSERT_EQ(b->SetPan(-600), DS_OK);  // toward the left: the right channel is lowered 6 dB
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<std::int16_t> out = Mix(64);
  EXPECT_EQ(out[100], 10000);
  EXPECT_NEAR(out[101], 5012, 1);
  // Full right silences the left channel entirely.
  ASSERT_EQ(b->SetPan(DSBPAN_RIGHT), DS_OK);
  out = Mix(64);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 10000);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundMixer, EightBitAndStereoSourcesReachTheirChannels) {
  // 8-bit stereo: left 0xC0 (+64 steps), right 0x40 (-64 steps).
  IDirectSoundBuffer* b8 = MakeBuffer8(std::vector<std::uint8_t>(200, 0), 2, 44100);
  void* p1 = nullptr;
  DWORD n1 = 0;
  ASSERT_EQ(b8->Lock(0, 200, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  auto* bytes = static_cast<std::uint8_t*>(p1);
  for (DWORD i = 0; i < n1; i += 2) {
    bytes[i] = 0xC0;
    bytes[i + 1] = 0x40;
  }
  ASSERT_EQ(b8->Unlock(p1, n1, nullptr, 0), DS_OK);
  ASSERT_EQ(b8->Play(0, 0, 0), DS_OK);
  std::vector<std::int16_t> out = Mix(50);
  EXPECT_EQ(out[20], 64 * 256);
  EXPECT_EQ(out[21], -64 * 256);
  // The first mix used 50 of the 100 frames, so 50 sound and the rest is silence.
  EXPECT_EQ(AudibleFrames(Mix(100)), 50) << "100 frames, 50 of them already played";
}

TEST_F(DirectSoundMixer, DoubledFrequencyHalvesTheLength) {
  // At 22050 the mix advances half a source frame per output frame, so 2000 source frames last
  // 4000 output frames.
  IDirectSoundBuffer* b = MakeBuffer16(std::vector<std::int16_t>(2000, 1000), 1, 22050);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(AudibleFrames(Mix(8000)), 4000);
  EXPECT_EQ(Status(b), 0u) << "a non-looping sound stops at its end";
  DWORD pos = 1;
  ASSERT_EQ(b->GetCurrentPosition(&pos, nullptr), DS_OK);
  EXPECT_EQ(pos, 0u) << "and goes back to its start";

  ASSERT_EQ(b->SetFrequency(44100), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(AudibleFrames(Mix(8000)), 2000);
  // DSBFREQUENCY_ORIGINAL goes back to the rate in the buffer's format.
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  DWORD f = 0;
  ASSERT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 22050u);
}

TEST_F(DirectSoundMixer, ResamplingInterpolatesBetweenFrames) {
  // At half speed output frame i reads source position i/2, and odd frames fall halfway: frame 1
  // lies between 0 and 1000 and gives 500.
  IDirectSoundBuffer* b = MakeBuffer16({0, 1000, 2000, 3000, 4000}, 1, 22050);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<std::int16_t> out = Mix(6);
  const std::int16_t expected[] = {0, 500, 1000, 1500, 2000, 2500};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], expected[i]) << "frame " << i;
}

TEST_F(DirectSoundMixer, OutOfRangeFrequencyFailsAndKeepsTheRate) {
  IDirectSoundBuffer* b = MakeBuffer16(std::vector<std::int16_t>(100, 1), 1, 22050);
  // A rate other than the format's, so a kept rate cannot be mistaken for a reset.
  ASSERT_EQ(b->SetFrequency(30000), DS_OK);
  for (DWORD bad : {DSBFREQUENCY_MIN - 1, DSBFREQUENCY_MAX + 1, 1000000u}) {
    EXPECT_EQ(b->SetFrequency(bad), DSERR_INVALIDPARAM) << bad;
    DWORD f = 0;
    ASSERT_EQ(b->GetFrequency(&f), DS_OK);
    EXPECT_EQ(f, 30000u);
  }
  // Both bounds are themselves accepted.
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MIN), DS_OK);
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MAX), DS_OK);
}

TEST_F(DirectSoundMixer, ControlsNeedTheirCapabilityFlags) {
  // Flags 0: no control capabilities.
  IDirectSoundBuffer* b = MakeBuffer16(std::vector<std::int16_t>(100, 1), 1, 22050, 0);
  EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetPan(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
}

TEST_F(DirectSoundMixer, FourDuplicatesPlayIndependently) {
  const int n = 400;
  IDirectSoundBuffer* original = MakeBuffer16(std::vector<std::int16_t>(n, 1000), 1, 44100);
  IDirectSoundBuffer* voices[4];
  for (auto& v : voices) v = Duplicate(original);
  // The original is the first entry of buffers_, removed so TearDown does not release it again.
  original->Release();  // the duplicates keep the shared samples alive
  buffers_.erase(buffers_.begin());

  ASSERT_EQ(voices[2]->SetVolume(DSBVOLUME_MIN), DS_OK);  // its own volume, the others stay at full
  std::vector<std::int16_t> out;
  // Each Mix of n/4 frames starts the next voice 100 frames after the last, so voice k starts at
  // frame 100k.
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(voices[k]->Play(0, 0, 0), DS_OK);
    std::vector<std::int16_t> part = Mix(n / 4);
    out.insert(out.end(), part.begin(), part.end());
  }
  // The tail lets voice 3, starting at 300, run to frame 700; the whole output is 2n = 800 frames.
  std::vector<std::int16_t> tail = Mix(n);
  out.insert(out.end(), tail.begin(), tail.end());
  // Voice k starts at frame k*n/4 and ends n frames later; voice 2 is silent.
  for (int frame = 0; frame < 2 * n; frame += 25) {
    int active = 0;
    for (int k = 0; k < 4; ++k)
      if (k != 2 && frame >= k * n / 4 && frame < k * n / 4 + n) ++active;
    EXPECT_EQ(out[2 * frame], 1000 * active) << "frame " << frame;
  }
  // Every voice is non-looping and has reached its end by frame 800.
  for (IDirectSoundBuffer* v : voices) EXPECT_EQ(Status(v), 0u);

  // The samples are shared: a write through one voice is heard on all.
  void* p1 = nullptr;
  DWORD n1 = 0;
  // Two bytes: only the first sample.
  ASSERT_EQ(voices[0]->Lock(0, 2, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  *static_cast<std::int16_t*>(p1) = -7;
  ASSERT_EQ(voices[0]->Unlock(p1, n1, nullptr, 0), DS_OK);
  // Voice 3 stopped at its end and went back to its start, so its first mixed frame is the new
  // sample.
  ASSERT_EQ(voices[3]->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Mix(1)[0], -7);
}

TEST_F(DirectSoundMixer, StopKeepsThePositionAndRewindRestarts) {
  // Each sample is ten times its frame index, so an output value names the position it came from.
  std::vector<std::int16_t> ramp(1000);
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<std::int16_t>(i * 10);
  IDirectSoundBuffer* b = MakeBuffer16(ramp, 1, 44100);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  Mix(300);
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  DWORD pos = 0;
  ASSERT_EQ(b->GetCurrentPosition(&pos, nullptr), DS_OK);
  // The position is in bytes: 300 frames of 2 bytes.
  EXPECT_EQ(pos, 600u);
  EXPECT_EQ(AudibleFrames(Mix(100)), 0);

  // Play again resumes; playing a playing voice keeps its place.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Resumes at frame 300; the second Play of a playing buffer keeps its place, so the next frame
  // is 301.
  EXPECT_EQ(Mix(1)[0], 3000);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Mix(1)[0], 3010);

  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  // Mix(2) covers frames 0 and 1; [2] is frame 1's left sample.
  EXPECT_EQ(Mix(2)[2], 10) << "rewound while playing";
  // 2000 is the buffer's whole length in bytes, an offset past its last sample.
  EXPECT_EQ(b->SetCurrentPosition(2000), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundMixer, LoopingWrapsAround) {
  std::vector<std::int16_t> ramp(100);
  // Values start at 1 so no frame is zero and silence can only mean the end.
  for (int i = 0; i < 100; ++i) ramp[i] = static_cast<std::int16_t>(i + 1);
  IDirectSoundBuffer* b = MakeBuffer16(ramp, 1, 44100);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  std::vector<std::int16_t> out = Mix(250);
  // Frame 99 is the last sample, frame 100 wraps to the first, and frame 249 is 249 mod 100 = 49,
  // value 50.
  EXPECT_EQ(out[2 * 99], 100);
  EXPECT_EQ(out[2 * 100], 1);
  EXPECT_EQ(out[2 * 249], 50);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // Playing again without the flag lets it run out at the end of the pass.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(AudibleFrames(Mix(200)), 50);
  EXPECT_EQ(Status(b), 0u);
}

TEST_F(DirectSoundMixer, ReleasingAPlayingBufferSilencesIt) {
  IDirectSoundBuffer* keep = MakeBuffer16(std::vector<std::int16_t>(1000, 100), 1, 44100);
  IDirectSoundBuffer* gone = Duplicate(keep);
  ASSERT_EQ(keep->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(gone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Two voices of 100 add to 200.
  EXPECT_EQ(Mix(10)[0], 200);
  // The duplicate was pushed last, so it leaves buffers_ before its own Release.
  buffers_.pop_back();
  gone->Release();
  EXPECT_EQ(Mix(10)[0], 100);
}

TEST_F(DirectSoundMixer, LoudVoicesClipInsteadOfWrapping) {
  IDirectSoundBuffer* b = MakeBuffer16(std::vector<std::int16_t>(100, 30000), 1, 44100);
  IDirectSoundBuffer* d = Duplicate(b);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(d->Play(0, 0, 0), DS_OK);
  // 30000 + 30000 exceeds the int16 range and is held at 32767.
  EXPECT_EQ(Mix(4)[0], 32767);
}

// A new buffer holds silence (0 for 16-bit samples, 128 for 8-bit ones) over its whole length,
// small buffers and ones large enough to be mapped for themselves alike.
TEST_F(DirectSoundMixer, NewBuffersHoldSilence) {
  for (const WORD bits : {WORD{8}, WORD{16}}) {
    for (const DWORD bytes : {DWORD{4000}, DWORD{3u << 20}}) {
      SCOPED_TRACE(testing::Message() << bits << "-bit, " << bytes << " bytes");
      // The block is channels * bits / 8 with two channels: 2 bytes for 8-bit, 4 for 16-bit.
      const WORD align = static_cast<WORD>(2 * bits / 8);
      WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 22050, 22050u * align, align, bits, 0};
      DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kControls, bytes, 0, &f};
      IDirectSoundBuffer* b = nullptr;
      ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
      buffers_.push_back(b);
      void* p1 = nullptr;
      DWORD n1 = 0;
      ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
      ASSERT_EQ(n1, bytes);
      const auto* p = static_cast<const std::uint8_t*>(p1);
      const std::uint8_t silence = bits == 8 ? 0x80 : 0x00;
      std::size_t loud = 0;
      // Counts bytes that differ from silence; a 16-bit zero sample has both bytes 0.
      for (DWORD i = 0; i < n1; ++i) loud += p[i] != silence;
      EXPECT_EQ(loud, 0u);
      EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
    }
  }
}

TEST_F(DirectSoundMixer, CreationChecksItsArguments) {
  WAVEFORMATEX good{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  IDirectSoundBuffer* b = nullptr;
  struct Case {
    DWORD flags;
    DWORD bytes;
    WAVEFORMATEX format;
    bool withFormat;
    HRESULT expected;
  };
  WAVEFORMATEX threeChannels = good;
  threeChannels.nChannels = 3;
  threeChannels.nBlockAlign = 6;
  WAVEFORMATEX tooFast = good;
  tooFast.nSamplesPerSec = 200001;
  // Every case must fail and leave the output pointer null.
  const Case cases[] = {
      {kControls, 0, good, true, DSERR_INVALIDPARAM},  // no samples (what a failed decode leaves)
      {kControls, 400, good, false, DSERR_INVALIDPARAM},
      {kControls, 400, threeChannels, true, DSERR_BADFORMAT},
      {kControls, 400, tooFast, true, DSERR_BADFORMAT},
      {DSBCAPS_PRIMARYBUFFER, 400, good, false, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX f = c.format;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, c.withFormat ? &f : nullptr};
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), c.expected);
    EXPECT_EQ(b, nullptr);
  }
}

TEST_F(DirectSoundMixer, PrimaryBufferTakesTheFormatAtPriorityLevel) {
  // A primary buffer is described with no size and no format.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  // Setting the format is refused until the cooperative level is DSSCL_PRIORITY; a null window is
  // accepted for it.
  EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(primary->SetFormat(&f), DS_OK);
  WAVEFORMATEX got{};
  ASSERT_EQ(primary->GetFormat(&got, sizeof(got), nullptr), DS_OK);
  EXPECT_EQ(got.nSamplesPerSec, 22050u);
  // Playing the primary is still refused at this level, and it cannot be duplicated.
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DSERR_PRIOLEVELNEEDED);
  IDirectSoundBuffer* dup = nullptr;
  EXPECT_EQ(ds_->DuplicateSoundBuffer(primary, &dup), DSERR_INVALIDCALL);
  // The primary is not in buffers_, so it is released here.
  primary->Release();
}

TEST(DirectSoundDevice, DummyDriverPlaysInRealTime) {
  // The real output on SDL's dummy driver (the tests run with SDL_AUDIODRIVER=dummy); without an audio
  // output the device cannot be made and the games run silent.
  IDirectSound8* ds = nullptr;
  // Skipped rather than failed when no output exists.
  if (DirectSoundCreate8(nullptr, &ds, nullptr) != DS_OK) GTEST_SKIP() << "no audio output";
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  // 441 mono 16-bit frames are 882 bytes, 10 ms at 44100.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kControls, 441 * 2, 0, &f};  // 10 ms
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD status = DSBSTATUS_PLAYING;
  // Polls every 2 ms for at most 2500 rounds, about 5 s, until the status drops to 0.
  for (int i = 0; i < 2500 && status != 0; ++i) {
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    if (status != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(status, 0u) << "a 10 ms sound ends within 5 s, even on a loaded machine";
  // Outside the fixture, so the buffer and then the device are released by hand.
  b->Release();
  ds->Release();
}

}  // namespace
