// The sound manager over the real mixer (SDL's dummy audio driver), Ogg
// decoding and the placeholder sounds of the content builder.
#include "engine/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/edition.h"
#include "engine/globals.h"
#include "scratch_dir.h"
#include "tools/sound_synth.h"

namespace {

// A tone of `seconds` at `rate`, encoded.
std::vector<BYTE> Tone(double seconds, int rate, int channels = 1) {
  // Frames are truncated toward zero, so 0.5 s at 22050 Hz gives 11025 frames and 0.3 s at 44100
  // Hz gives 13230.
  const std::size_t frames = static_cast<std::size_t>(seconds * rate);
  // Samples are interleaved, one per channel per frame, and each channel gets its own frequency so
  // stereo channels differ.
  std::vector<float> s(frames * channels);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] = 0.5f * static_cast<float>(std::sin(i * 0.05 * (c + 1)));
  return EncodeOggVorbis(s, channels, rate);
}

// The game's sounds, built once for the whole run.
const std::vector<std::vector<std::uint8_t>>& GameSounds(bool gameB) {
  // Each game keeps its own function-local static, so each pack is built on its first call only
  // and later calls return the same vectors.
  if (gameB) {
    static const auto b = BuildGameSounds(true);
    return b;
  }
  static const auto a = BuildGameSounds(false);
  return a;
}

// The EXPECT records a failed call but does not stop the test, and the caller then gets 0.
DWORD Position(IDirectSoundBuffer* voice) {
  DWORD pos = 0;
  EXPECT_EQ(voice->GetCurrentPosition(&pos, nullptr), DS_OK);
  return pos;
}

DWORD Frequency(IDirectSoundBuffer* voice) {
  DWORD f = 0;
  EXPECT_EQ(voice->GetFrequency(&f), DS_OK);
  return f;
}

LONG Volume(IDirectSoundBuffer* voice) {
  // Starts at 1, which is above every value the tests expect (0 down to -10000), so a call that
  // writes nothing cannot pass for a real volume.
  LONG v = 1;
  EXPECT_EQ(voice->GetVolume(&v), DS_OK);
  return v;
}

bool VoicePlaying(IDirectSoundBuffer* voice) {
  DWORD s = 0;
  EXPECT_EQ(voice->GetStatus(&s), DS_OK);
  return (s & DSBSTATUS_PLAYING) != 0;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps any driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Sound is switched on before the manager exists, because with g_soundOn at 0 the manager's
    // calls do nothing.
    g_soundOn = 1;
    manager_ = std::make_unique<CSoundManager>();
    // Without an audio device the fixture skips rather than fails.
    if (!manager_->Init(nullptr, 2, 44100, 16)) GTEST_SKIP() << "no audio output";
  }
  void TearDown() override {
    // The manager is destroyed while sound is still marked on, and only then is the flag cleared.
    manager_.reset();
    g_soundOn = 0;
  }

  // Loads `count` copies of a tone into slots 0..count-1.
  void LoadTones(int count, double seconds, int rate) {
    const std::vector<BYTE> file = Tone(seconds, rate);
    // Every add must return 0. ASSERT inside this void helper returns only from the helper, so a
    // failure is recorded and the calling test carries on.
    for (int i = 0; i < count; ++i) ASSERT_EQ(manager_->AddSoundFromMemory(file.data(), file.size()), 0);
  }

  std::unique_ptr<CSoundManager> manager_;
};

TEST_F(SoundManagerTest, PlaysTakeTheFourVoicesRoundRobin) {
  LoadTones(1, 3.0, 22050);
  SoundSlot* slot = manager_->Slot(0);
  ASSERT_NE(slot, nullptr);
  EXPECT_FALSE(manager_->IsPlaying(0));
  manager_->Play(0, 0);
  EXPECT_EQ(slot->lastVoice, 0);
  EXPECT_TRUE(manager_->IsPlaying(0));
  // Let voice 0 move on before the fifth play takes it again (generous: the mixer thread may be
  // starved on a loaded machine).
  for (int i = 0; i < 2500 && Position(slot->voices[0]) < 8192; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const DWORD before = Position(slot->voices[0]);
  ASSERT_GE(before, 8192u);
  const int expected[] = {1, 2, 3, 0};
  // Four more plays go to voices 1, 2, 3 and then back to 0, after the first play took voice 0.
  for (int k : expected) {
    manager_->Play(0, 0);
    EXPECT_EQ(slot->lastVoice, k);
  }
  for (IDirectSoundBuffer* v : slot->voices) EXPECT_TRUE(VoicePlaying(v));
  // A lower cursor than before shows that the reused voice was rewound, not left running.
  EXPECT_LT(Position(slot->voices[0]), before) << "the fifth play restarts voice 0";

  manager_->Stop(0);
  EXPECT_FALSE(manager_->IsPlaying(0));
  // Stop rewinds all four voices, not just the last one played.
  for (IDirectSoundBuffer* v : slot->voices) EXPECT_EQ(Position(v), 0u);
}

TEST_F(SoundManagerTest, VolumeTableIsKeptForLaterPlays) {
  LoadTones(1, 0.2, 22050);
  SoundSlot* slot = manager_->Slot(0);
  struct Case {
    float x;
    LONG expected;
  };
  // 0 maps to -10000, 1 to 0, 0.5 to -1750 and 0.25 to -2625. Factors of 1.5 and -0.5 still read
  // -2625, so an out-of-range factor leaves the last valid volume in place.
  for (Case c : {Case{0.0f, -10000}, Case{1.0f, 0}, Case{0.5f, -1750}, Case{0.25f, -2625}, Case{1.5f, -2625},
                 Case{-0.5f, -2625}}) {
    manager_->SetVolume(0, c.x);
    for (IDirectSoundBuffer* v : slot->voices) EXPECT_EQ(Volume(v), c.expected) << "x = " << c.x;
  }
  // A play applies the kept volume again.
  ASSERT_EQ(slot->voices[0]->SetVolume(-42), DS_OK);
  manager_->Play(0, 0);
  EXPECT_EQ(Volume(slot->voices[0]), -2625);
}

TEST_F(SoundManagerTest, PitchPersistsAcrossPlays) {
  LoadTones(1, 0.5, 22050);
  SoundSlot* slot = manager_->Slot(0);
  // The voices keep the file's 22050 Hz until a play applies the stored pitch.
  slot->SetPitch(1.5f);  // nothing played yet: no voice changes now
  for (IDirectSoundBuffer* v : slot->voices) EXPECT_EQ(Frequency(v), 22050u);
  manager_->Play(0, 0);
  // 22050 × 1.5 = 33075.
  EXPECT_EQ(Frequency(slot->voices[0]), 33075u);
  slot->SetPitch(2.0f);  // re-pitches the voice played last ...
  // 2.0 gives 22050 × 2 = 44100, not 33075 × 2, so factors scale the slot's base rate and do not
  // compound.
  EXPECT_EQ(Frequency(slot->voices[0]), 44100u);
  manager_->Play(0, 0);  // ... and the next play
  EXPECT_EQ(Frequency(slot->voices[1]), 44100u);

  // Factors of 0 or less are ignored; a rate above the device's range leaves
  // the voice as it was.
  slot->SetPitch(0.0f);
  slot->SetPitch(-1.0f);
  EXPECT_FLOAT_EQ(slot->frequency, 44100.0f);
  // 20 × 22050 = 441000 Hz, which the device does not accept, so voice 1 stays at 44100.
  slot->SetPitch(20.0f);
  EXPECT_EQ(Frequency(slot->voices[1]), 44100u);
  // After the rejected rate, the next play leaves voice 2 at the file's own 22050.
  manager_->Play(0, 0);
  EXPECT_EQ(Frequency(slot->voices[2]), 22050u);
  slot->SetPitch(1.0f);
  manager_->Play(0, 0);
  EXPECT_EQ(Frequency(slot->voices[3]), 22050u);
}

// In this edition the slot table covers ids 0 to 30, so 31, -1 and 1000 are all out of range and
// every call on them is a no-op.
TEST_F(SoundManagerTest, IdsOutsideTheEditionAndSoundOffAreIgnored) {
  LoadTones(1, 0.5, 22050);
  EXPECT_EQ(manager_->Slot(31), nullptr);
  EXPECT_EQ(manager_->Slot(-1), nullptr);
  for (int id : {31, -1, 1000}) {
    manager_->Play(id, 1);
    manager_->Stop(id);
    manager_->SetVolume(id, 0.5f);
    EXPECT_FALSE(manager_->IsPlaying(id));
  }
  EXPECT_NE(manager_->Slot(30), nullptr);
  // Slot 30 exists but nothing was loaded into it.
  manager_->Play(30, 0);  // an empty slot: logged, nothing plays

  // With sound off, every call below must leave slot 0 untouched. The -1 values checked afterwards
  // are those of a slot never played, pitched or given a volume.
  g_soundOn = 0;
  SoundSlot* slot = manager_->Slot(0);
  manager_->Play(0, 0);
  slot->PlayNextVoice(0);
  slot->SetPitch(2.0f);
  manager_->SetVolume(0, 0.0f);
  EXPECT_EQ(slot->lastVoice, -1);
  EXPECT_FLOAT_EQ(slot->frequency, -1.0f);
  EXPECT_FLOAT_EQ(slot->volume, -1.0f);
  EXPECT_FALSE(VoicePlaying(slot->voices[0]));
  g_soundOn = 1;
  manager_->Play(0, 0);
  EXPECT_TRUE(manager_->IsPlaying(0));
  // IsPlaying also checks g_soundOn, so a voice that is really sounding is reported as not
  // playing.
  g_soundOn = 0;
  EXPECT_FALSE(manager_->IsPlaying(0)) << "with sound off nothing is reported playing";
}

TEST_F(SoundManagerTest, GameBHasTwentyEightSlots) {
  // The edition is read when the manager is built. Switching back right away shows that b keeps
  // its 28 slots, and that slot 28 is out of range even without Init.
  SetEdition(kOltavaEdition);
  CSoundManager b;
  SetEdition(kBrakmereEdition);
  EXPECT_EQ(b.SlotCount(), 28);
  EXPECT_NE(b.Slot(27), nullptr);
  EXPECT_EQ(b.Slot(28), nullptr);
  b.Play(28, 0);
  EXPECT_FALSE(b.IsPlaying(28));
}

TEST_F(SoundManagerTest, AFileThatIsNotOggFailsItsSlot) {
  const char text[] = "this is not an Ogg Vorbis file";
  // A failed add still takes slot 0: m_count becomes 1 and all four voices stay null.
  EXPECT_EQ(manager_->AddSoundFromMemory(reinterpret_cast<const BYTE*>(text), sizeof(text)), -1);
  EXPECT_EQ(manager_->m_count, 1) << "the failed attempt still used slot 0";
  for (IDirectSoundBuffer* v : manager_->Slot(0)->voices) EXPECT_EQ(v, nullptr);
  // The next tone therefore lands in slot 1.
  LoadTones(1, 0.1, 22050);
  EXPECT_NE(manager_->Slot(1)->voices[3], nullptr);
  // More adds than slots fail instead of writing past the table.
  const std::vector<BYTE> file = Tone(0.05, 22050);
  // Slots 2 to 30 fill the 31-slot table, so the 32nd add must fail.
  for (int i = 2; i < 31; ++i) ASSERT_EQ(manager_->AddSoundFromMemory(file.data(), file.size()), 0);
  EXPECT_EQ(manager_->AddSoundFromMemory(file.data(), file.size()), -1);
}

TEST(DecodeOggFile, DecodesTheWholeStreamTo16Bit) {
  struct Case {
    double seconds;
    int rate;
    int channels;
  };
  // The expected sizes are 11025 × 2 = 22050 bytes, 13230 × 2 × 2 = 52920 bytes and 8000 × 2 =
  // 16000 bytes.
  for (Case c : {Case{0.5, 22050, 1}, Case{0.3, 44100, 2}, Case{1.0, 8000, 1}}) {
    const std::vector<BYTE> file = Tone(c.seconds, c.rate, c.channels);
    BYTE* pcm = nullptr;
    DWORD bytes = 0;
    WAVEFORMATEX f{};
    ASSERT_EQ(DecodeOggFile(file.data(), file.size(), &pcm, &bytes, &f), 0);
    const DWORD samples = static_cast<DWORD>(c.seconds * c.rate);
    // Exact equality means the decoder returns every encoded frame, with none padded or dropped.
    EXPECT_EQ(bytes, c.channels * 2 * samples);
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, c.channels);
    EXPECT_EQ(f.nSamplesPerSec, static_cast<DWORD>(c.rate));
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.nBlockAlign, c.channels * 2);
    EXPECT_EQ(f.nAvgBytesPerSec, static_cast<DWORD>(c.rate * c.channels * 2));
    // The tone's amplitude survives: the loudest sample is near half of full
    // scale.
    int peak = 0;
    // Each sample is rebuilt little-endian from two bytes and sign-extended through int16_t.
    for (DWORD i = 0; i + 1 < bytes; i += 2)
      peak =
          std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8)))));
    // Tone writes at amplitude 0.5, and half of 32768 is 16384. The tolerance allows for lossy
    // coding.
    EXPECT_NEAR(peak, 16384, 2500);
    // The decoded buffer belongs to the caller, who frees it with delete[].
    delete[] pcm;
  }
}

TEST(DecodeOggFile, FailuresLeaveNoOutput) {
  const std::vector<BYTE> good = Tone(0.5, 22050);
  std::vector<BYTE> corrupt = good;
  // Every seventh byte of the second half is flipped, which leaves the headers intact, so decoding
  // may still yield part of the stream.
  for (std::size_t i = corrupt.size() / 2; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
  const char text[] = "RIFF....WAVEfmt ";
  struct Case {
    const BYTE* data;
    std::size_t size;
    bool mayDecode;  // a damaged stream may still decode in part
  };
  const Case cases[] = {
      {nullptr, 0, false},
      {reinterpret_cast<const BYTE*>(text), sizeof(text), false},
      {good.data(), 30, false},
      {good.data(), good.size() / 2, true},
      {corrupt.data(), corrupt.size(), true},
  };
  for (const Case& c : cases) {
    // The outputs are pre-filled with junk so a failure must actively reset them to null and 0.
    BYTE* pcm = reinterpret_cast<BYTE*>(1);
    DWORD bytes = 77;
    WAVEFORMATEX f{};
    const int rc = DecodeOggFile(c.data, c.size, &pcm, &bytes, &f);
    if (rc == 0) {
      EXPECT_TRUE(c.mayDecode) << "size " << c.size;
      // Even a partial decode must stay within twice the 22050 bytes the whole tone decodes to.
      EXPECT_LE(bytes, 22050u * 2);
      delete[] pcm;
    } else {
      EXPECT_EQ(pcm, nullptr) << "rc " << rc;
      EXPECT_EQ(bytes, 0u);
    }
  }
}

TEST(GameSounds, EveryNumberedSoundDecodes) {
  for (bool gameB : {false, true}) {
    const auto& sounds = GameSounds(gameB);
    // Game B has 28 sounds and the other game has 31.
    ASSERT_EQ(sounds.size(), gameB ? 28u : 31u);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      BYTE* pcm = nullptr;
      DWORD bytes = 0;
      WAVEFORMATEX f{};
      ASSERT_EQ(DecodeOggFile(sounds[i].data(), sounds[i].size(), &pcm, &bytes, &f), 0) << i;
      delete[] pcm;
      EXPECT_LE(f.nChannels, 2) << i;
      // Duration is bytes divided by bytes per second; for example, 44100 bytes of 22050 Hz mono
      // 16-bit gives 1.0 s.
      const double seconds = static_cast<double>(bytes) / f.nAvgBytesPerSec;
      // Sounds 6 and 9 must last 8 to 15 s, and every other sound 0.03 to 3 s.
      const bool music = i == 6 || i == 9;
      if (music) {
        EXPECT_GE(seconds, 8.0) << i;
        EXPECT_LE(seconds, 15.0) << i;
      } else {
        EXPECT_GT(seconds, 0.03) << i;
        EXPECT_LE(seconds, 3.0) << i;
      }
      // Sounds 7, 21 and 24 must be encoded at exactly 22050 Hz.
      const bool pitched = i == 7 || i == 21 || i == 24;
      if (pitched) {
        EXPECT_EQ(f.nSamplesPerSec, 22050u) << i;
      }
    }
  }
}

// A pack of the given entries in the test folder, found through g_exeFolder as
// the game finds it.
class SoundPack : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    dir_ = ScratchDir("sound_pack");
    std::filesystem::create_directories(dir_ / "Resources");
    // Separators become backslashes, and the trailing one lets file names be appended directly.
    const std::u16string folder = WindowsPath(dir_.string() + "/");
    std::copy(folder.begin(), folder.end(), g_exeFolder);
    // Only the copied characters are written, so the terminator is set by hand.
    g_exeFolder[folder.size()] = 0;
    // The log goes beside the pack.
    std::copy(folder.begin(), folder.end(), g_userDataFolder);
    g_userDataFolder[folder.size()] = 0;
    // Any earlier log is removed so Log() sees only this test's output.
    std::filesystem::remove(dir_ / "error.log");
  }
  void TearDown() override {
    // InitSound allocates the global manager, so each test's manager is freed here.
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
    g_soundOn = 0;
    g_exeFolder[0] = 0;
    g_userDataFolder[0] = 0;
  }

  std::string Log() const {
    std::string text;
    // The log is read in binary so its \r\n line ends survive for comparison.
    FILE* f = std::fopen((dir_ / "error.log").string().c_str(), "rb");
    if (!f) return text;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
  }

  static std::u16string WindowsPath(const std::string& path) {
    std::u16string out;
    // Each byte is widened on its own and not decoded as UTF-8.
    for (char ch : path) out += ch == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(ch));
    return out;
  }

  void WritePack(const std::vector<std::vector<std::uint8_t>>& entries) {
    // Layout: a leading byte 1, a 32-bit little-endian entry count, then per entry a one-byte name
    // length, the name and a 32-bit size, and finally all entry data in the same order.
    std::vector<std::uint8_t> pack = {1};
    auto put32 = [&pack](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) pack.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string name = "sound" + std::to_string(i) + ".ogg";
      // Names such as sound30.ogg are 11 bytes, so one length byte is enough.
      pack.push_back(static_cast<std::uint8_t>(name.size()));
      pack.insert(pack.end(), name.begin(), name.end());
      put32(static_cast<std::uint32_t>(entries[i].size()));
    }
    for (const auto& e : entries) pack.insert(pack.end(), e.begin(), e.end());
    FILE* f = std::fopen((dir_ / "Resources" / "sounds.sfp").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(pack.data(), 1, pack.size(), f), pack.size());
    std::fclose(f);
  }

  std::filesystem::path dir_;
};

TEST_F(SoundPack, InitSoundLoadsEverySoundAndAppliesVolumes) {
  WritePack(GameSounds(false));
  InitSound();
  ASSERT_NE(g_pSoundManager, nullptr);
  if (!g_pSoundManager->m_pDS) GTEST_SKIP() << "no audio output";
  EXPECT_EQ(g_soundOn, 1);
  // All 31 entries of the pack are loaded.
  EXPECT_EQ(g_pSoundManager->m_count, 31);
  // Slots 6, 8 and 9 follow the second factor: 0 gives -10000. The rest follow the first factor:
  // 0.5 gives -1750, as in the volume table test.
  ApplyVolumes(0.5f, 0.0f);
  for (int i = 0; i < 31; ++i) {
    const bool music = i == 6 || i == 8 || i == 9;
    EXPECT_FLOAT_EQ(g_pSoundManager->Slot(i)->volume, music ? -10000.0f : -1750.0f) << i;
  }
  g_pSoundManager->Play(6, 1);
  EXPECT_TRUE(g_pSoundManager->IsPlaying(6));
}

TEST_F(SoundPack, ABadEntryLeavesTheGameSilent) {
  std::vector<std::vector<std::uint8_t>> entries = GameSounds(false);
  const char text[] = "not a sound";
  // Entry 3 is replaced by text that does not decode.
  entries[3].assign(text, text + sizeof(text));
  WritePack(entries);
  InitSound();
  ASSERT_NE(g_pSoundManager, nullptr);
  if (!g_pSoundManager->m_pDS) GTEST_SKIP() << "no audio output";
  EXPECT_EQ(g_soundOn, 0);
  // The failing entry's slot is counted, as with a failed add, so m_count is 4.
  EXPECT_EQ(g_pSoundManager->m_count, 4) << "loading stops at the first failure";
  EXPECT_NE(g_pSoundManager->Slot(2)->voices[0], nullptr) << "slots loaded so far stay";
  // The log text must match exactly, including the tab and the \r\n line ends.
  EXPECT_NE(Log().find("\tAddSound->Failed creating SoundBuffer!\r\nHR=80070057\r\n"), std::string::npos)
      << Log();
  ApplyVolumes(0.0f, 0.0f);
  // -1 is the untouched value, showing that ApplyVolumes skipped the slot while sound was off.
  EXPECT_FLOAT_EQ(g_pSoundManager->Slot(0)->volume, -1.0f) << "volumes change nothing while silent";
}

TEST_F(SoundPack, AMissingPackLeavesTheGameSilent) {
  std::filesystem::remove(dir_ / "Resources" / "sounds.sfp");
  InitSound();
  ASSERT_NE(g_pSoundManager, nullptr);
  EXPECT_EQ(g_soundOn, 0);
  // No AddSound line appears, so the missing pack is reported some other way or not at all.
  EXPECT_EQ(Log().find("AddSound"), std::string::npos) << "a missing entry is not logged";
  g_pSoundManager->Play(1, 0);
  EXPECT_FALSE(g_pSoundManager->IsPlaying(1));
}

// Sounds decoded ahead on worker threads load, fail and log exactly as sounds decoded by AddSound.
TEST_F(SoundPack, PreparedSoundsLoadAndFailAsBefore) {
  struct Outcome {
    int soundOn, count;
    bool slot2Loaded;
    std::string log;
  };
  // Each run starts from an empty log, optionally decodes ahead with PrepareSounds, records the
  // result and then frees the manager, so the two runs cannot affect each other.
  auto load = [&](bool prepared) {
    std::filesystem::remove(dir_ / "error.log");
    if (prepared) PrepareSounds();
    InitSound();
    // Slot 2 exists in this edition whatever loaded, so dereferencing it is valid even when
    // loading stopped early.
    Outcome o{g_soundOn, g_pSoundManager->m_count, g_pSoundManager->Slot(2)->voices[0] != nullptr, Log()};
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
    g_soundOn = 0;
    return o;
  };
  std::vector<std::vector<std::uint8_t>> bad = GameSounds(false);
  const char text[] = "not a sound";
  bad[3].assign(text, text + sizeof(text));
  std::vector<std::vector<std::uint8_t>> truncated = GameSounds(false);
  // The truncated pack has only 10 entries, fewer than this edition's 31 slots.
  truncated.resize(10);
  const std::vector<std::vector<std::uint8_t>>* packs[] = {&GameSounds(false), &bad, &truncated};
  for (const auto* entries : packs) {
    WritePack(*entries);
    const Outcome before = load(false), after = load(true);
    EXPECT_EQ(before.soundOn, after.soundOn);
    EXPECT_EQ(before.count, after.count);
    EXPECT_EQ(before.slot2Loaded, after.slot2Loaded);
    // The log lines carry the time of day: compare them without it.
    auto strip = [](std::string log) {
      std::string out;
      for (std::size_t at = 0; at < log.size();) {
        const std::size_t tab = log.find('\t', at), end = log.find('\n', at);
        if (tab != std::string::npos && (end == std::string::npos || tab < end)) at = tab + 1;
        const std::size_t stop = end == std::string::npos ? log.size() : end + 1;
        out.append(log, at, stop - at);
        at = stop;
      }
      return out;
    };
    EXPECT_EQ(strip(before.log), strip(after.log));
  }
}

}  // namespace

namespace {

// The content builder's sounds.sfp of each game loads whole and plays.
TEST(BuiltSounds, EachGameLoadsAllItsSounds) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (bool gameB : {false, true}) {
    // Game B reads the oltava folder with its edition set, and the other game reads the brakmere
    // folder.
    const std::string folder = std::string(VQ_BIN_DIR) + (gameB ? "/oltava/" : "/brakmere/");
    std::u16string exe;
    for (char ch : folder) exe += ch == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(ch));
    std::copy(exe.begin(), exe.end(), g_exeFolder);
    g_exeFolder[exe.size()] = 0;
    SetEdition(gameB ? kOltavaEdition : kBrakmereEdition);
    InitSound();
    ASSERT_NE(g_pSoundManager, nullptr);
    const bool haveOutput = g_pSoundManager->m_pDS != nullptr;
    // Without an output device, sound stays off and no sound is loaded.
    EXPECT_EQ(g_soundOn, haveOutput ? 1 : 0) << (gameB ? "oltava" : "brakmere");
    EXPECT_EQ(g_pSoundManager->m_count, haveOutput ? (gameB ? 28 : 31) : 0);
    // Slot 9 plays only when there is output.
    g_pSoundManager->Play(9, 1);
    EXPECT_EQ(g_pSoundManager->IsPlaying(9), haveOutput);
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
    g_soundOn = 0;
  }
  // The default edition is restored and the folder is cleared so later tests start from the usual
  // state.
  SetEdition(kBrakmereEdition);
  g_exeFolder[0] = 0;
}

}  // namespace
