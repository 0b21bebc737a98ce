// The game's numbered sounds, played through the DirectSound layer.
//
// Every sound is an Ogg Vorbis entry of "sounds.sfp" (entry i is sound i). At start-up each entry is
// decoded to 16-bit PCM and put into one buffer, which is duplicated into four voices so that a sound
// can overlap itself four times; plays take the voices round robin. Each sound keeps a volume and a
// pitch that apply to every later play. While g_soundOn is false every operation but Init, AddSound and
// ReleaseAll does nothing.
#pragma once

#include <cstddef>

#include "platform/dsound.h"
#include "platform/wintypes.h"

constexpr int kMaxSounds = 31;  // the larger of the two games' sound counts
constexpr int kVoicesPerSound = 4;
constexpr int kMusicMenu = 6;  // the three music sounds, which take the music volume
constexpr int kMusicWin = 8;
constexpr int kMusicPlay = 9;

struct SoundSlot {
  float volume = -1.0f;     // hundredths of a decibel; -1: not set, not applied on play
  float frequency = -1.0f;  // Hz; -1: not set, the voice plays at the sound's own rate
  int lastVoice = -1;       // voice of the last play; -1 before the first
  IDirectSoundBuffer* voices[kVoicesPerSound] = {};
  WAVEFORMATEX format = {};

  // Plays the next voice round robin (flags: 1 = loop); a voice still playing restarts from its start.
  void PlayNextVoice(DWORD flags);
  // x from 0 (silent) to 1 (full); other values are ignored. Applies to every voice at once.
  void SetVolume(float x);
  // Frequency = factor x the sound's sample rate, on the voice played last and on later plays.
  // A factor of 0 or less is ignored; a rate the device cannot play leaves the voice's rate as it was.
  void SetPitch(float factor);
};

class CSoundManager {
 public:
  CSoundManager();  // as many empty slots as the edition has sounds
  ~CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // Creates the device and sets the primary format (channels, rate, bits). Logs and answers false on
  // failure.
  bool Init(HWND window, int channels, int rate, int bits);
  // Loads "sounds.sfp" entry `entry` into the next slot: 0, or -1 on failure.
  int AddSound(int entry);
  // Loads one Ogg Vorbis file held in memory into the next slot: 0, or -1 on failure.
  int AddSoundFromMemory(const BYTE* file, std::size_t size);
  // Fills the next slot with samples DecodeOggFile made (result: its result; the slot takes pcm).
  int AddDecodedSound(int result, BYTE* pcm, DWORD bytes, const WAVEFORMATEX& format);

  void Play(int id, DWORD flags);  // flags: 1 = loop
  void Stop(int id);               // stops and rewinds all four voices
  bool IsPlaying(int id);
  void SetVolume(int id, float x);  // 0..1, kept for later plays
  // Stops and releases every voice, then the device.
  void ReleaseAll();

  // The slot of sound `id` (the board sets a pitch or plays a voice on it directly); null for an id
  // that is not a sound of this edition.
  SoundSlot* Slot(int id);
  int SlotCount() const { return m_slotCount; }

  IDirectSound8* m_pDS = nullptr;
  int m_count = 0;  // add attempts so far; the next add fills this slot

 private:
  int m_slotCount;
  SoundSlot m_slots[kMaxSounds];
};

// Decodes a whole Ogg Vorbis file held in memory to 16-bit signed little-endian PCM.
// 0: *pcm (new[]-allocated, the caller delete[]s it), *bytes and *format are filled. Otherwise *pcm is
// null and *bytes 0: -1 no data, 1 not Ogg Vorbis or not seekable, 2 too large or out of memory, or the
// decoder's negative error code.
int DecodeOggFile(const BYTE* file, std::size_t size, BYTE** pcm, DWORD* bytes, WAVEFORMATEX* format);

// Start-up: begins reading and decoding the edition's sounds of sounds.sfp on worker threads, so that
// they are ready, or nearly, when InitSound adds them one by one; AddSound then takes each result as
// if it had decoded the sound itself (same results, same log lines, in the same order). Needs the
// program's folder; harmless when never followed by InitSound.
void PrepareSounds();
// Start-up: makes g_pSoundManager, loads every sound of sounds.sfp and sets g_soundOn when all loaded.
void InitSound();
// Gives every sound its volume (0..1): the music sounds 6, 8 and 9 the music volume, the others the
// sound volume. Nothing while g_soundOn is false.
void ApplyVolumes(float soundVolume, float musicVolume);
