/*
 * Decodes the Ogg Vorbis entries of sounds.sfp to 16-bit PCM and loads each into a DirectSound
 * buffer, duplicated into four voices per slot. PrepareSounds can start worker threads that read
 * and decode entries ahead, delivering each result through that entry's promise. InitSound then
 * creates the manager and calls AddSound for each slot in order. AddSound takes a prepared result
 * when its future is valid, and otherwise reads and decodes on the calling thread. Every add call
 * advances m_count exactly once, whatever happens, so entry i always lands in slot i.
 */
#include "engine/sound_manager.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/pack_file.h"
#include "platform/dxut.h"

namespace {

// Reading an Ogg file from memory through vorbisfile's callbacks.
struct MemoryFile {
  // A view of bytes the caller owns; pos stays within 0 to size.
  const BYTE* data;
  std::size_t size;
  std::size_t pos;
};

std::size_t MemRead(void* ptr, std::size_t size, std::size_t count, void* source) {
  auto* f = static_cast<MemoryFile*>(source);
  if (size == 0 || count == 0) return 0;
  // Only whole items are copied. With size 4, count 10 and 9 bytes left, 2 items (8 bytes) are
  // copied, and the last byte waits for a later read.
  const std::size_t items = std::min(count, (f->size - f->pos) / size);
  if (items > 0) std::memcpy(ptr, f->data + f->pos, items * size);
  f->pos += items * size;
  return items;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<ogg_int64_t>(f->pos);
  else if (whence == SEEK_END)
    base = static_cast<ogg_int64_t>(f->size);
  else if (whence != SEEK_SET)
    return -1;
  const ogg_int64_t target = base + offset;
  // A target outside 0 to size fails and leaves pos unchanged; seeking exactly to the end is
  // allowed.
  if (target < 0 || target > static_cast<ogg_int64_t>(f->size)) return -1;
  f->pos = static_cast<std::size_t>(target);
  return 0;
}

long MemTell(void* source) {
  // vorbisfile uses this to learn where its reads stand.
  return static_cast<long>(static_cast<MemoryFile*>(source)->pos);
}

// Sets a voice's frequency unless the device could not play it (the voice keeps its rate).
void ApplyFrequency(IDirectSoundBuffer* voice, float frequency) {
  // The frequency is truncated to whole hertz. The negated test also rejects NaN, which fails both
  // comparisons.
  const double hz = std::trunc(static_cast<double>(frequency));
  if (!(hz >= DSBFREQUENCY_MIN && hz <= DSBFREQUENCY_MAX)) return;
  voice->SetFrequency(static_cast<DWORD>(hz));
}

// Sounds read and decoded ahead of InitSound (PrepareSounds).
struct PreparedSound {
  // When read is false, the entry was not read and the other fields keep their defaults.
  bool read = false;  // the pack entry could be read
  int result = -1;    // DecodeOggFile's result
  std::unique_ptr<BYTE[]> pcm;
  DWORD bytes = 0;
  WAVEFORMATEX format{};
};

// One promise and future per entry; the workers share next to claim entries and read cancelled to
// stop early.
struct SoundPreparation {
  std::vector<std::promise<PreparedSound>> promises;
  std::vector<std::future<PreparedSound>> futures;
  std::vector<std::thread> workers;
  std::atomic<int> next{0};
  std::atomic<bool> cancelled{false};
  ~SoundPreparation() {
    // Workers stop before claiming another entry and are joined here. That happens before the
    // promises they write to are destroyed, since members are destroyed only after the destructor
    // body.
    cancelled = true;
    for (std::thread& t : workers)
      if (t.joinable()) t.join();
  }
};

// Null unless PrepareSounds started at least one worker; InitSound drops it on return.
std::unique_ptr<SoundPreparation> g_preparation;

}  // namespace

int DecodeOggFile(const BYTE* file, std::size_t size, BYTE** pcm, DWORD* bytes, WAVEFORMATEX* format) {
  if (!pcm || !bytes || !format) return -1;
  *pcm = nullptr;
  *bytes = 0;
  if (!file || size == 0) return -1;

  MemoryFile source{file, size, 0};
  // No close callback is given, so ov_clear leaves the caller's bytes alone.
  const ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
  OggVorbis_File vf;
  if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return 1;
  if (!ov_seekable(&vf)) {
    ov_clear(&vf);
    return 1;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  const ogg_int64_t samples = ov_pcm_total(&vf, 0);
  // Channels above 0xFFFF are refused so the WORD cast cannot truncate them.
  if (!info || info->channels <= 0 || info->channels > 0xFFFF || info->rate <= 0 || samples < 0) {
    ov_clear(&vf);
    return 1;
  }
  const WORD channels = static_cast<WORD>(info->channels);
  const DWORD rate = static_cast<DWORD>(info->rate);
  const WORD blockAlign = static_cast<WORD>(channels * 2);
  // The header's sample count comes from the file: a size no buffer can hold is refused.
  const ogg_int64_t total = samples * blockAlign;
  if (total > static_cast<ogg_int64_t>(DSBSIZE_MAX)) {
    ov_clear(&vf);
    return 2;
  }
  const DWORD capacity = static_cast<DWORD>(total);
  // A file with no samples still gets a 1-byte allocation and reports 0 bytes.
  BYTE* buffer = new (std::nothrow) BYTE[capacity > 0 ? capacity : 1];
  if (!buffer) {
    ov_clear(&vf);
    return 2;
  }
  DWORD decoded = 0;
  while (decoded < capacity) {
    // Reads go in steps of at most 512 bytes. The arguments 0, 2, 1 ask for little-endian, 2-byte,
    // signed samples.
    const int request = static_cast<int>(std::min<DWORD>(512, capacity - decoded));
    int stream = 0;
    const long got = ov_read(&vf, reinterpret_cast<char*>(buffer + decoded), request, 0, 2, 1, &stream);
    // End of stream: a stream shorter than its header's count reports only the bytes decoded.
    if (got == 0) break;
    if (got < 0) {
      delete[] buffer;
      ov_clear(&vf);
      return static_cast<int>(got);
    }
    decoded += static_cast<DWORD>(got);
  }
  format->wFormatTag = WAVE_FORMAT_PCM;
  format->nChannels = channels;
  format->nSamplesPerSec = rate;
  format->wBitsPerSample = 16;
  format->nBlockAlign = blockAlign;
  format->nAvgBytesPerSec = rate * blockAlign;
  format->cbSize = 0;
  *pcm = buffer;
  *bytes = decoded;
  ov_clear(&vf);
  return 0;
}

// ---- SoundSlot ----

void SoundSlot::PlayNextVoice(DWORD flags) {
  if (!g_soundOn) return;
  // The voice index cycles 0, 1, 2, 3, 0: -1 goes to 0 on the first play, and 3 goes back to 0.
  lastVoice = lastVoice + 1 >= kVoicesPerSound ? 0 : lastVoice + 1;
  IDirectSoundBuffer* voice = voices[lastVoice];
  if (!voice) {
    LogMessage("pDSB is null!!!\n");
    return;
  }
  DWORD status = 0;
  // Rewinding a voice that is still playing makes the Play below restart it from the beginning.
  if (SUCCEEDED(voice->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) voice->SetCurrentPosition(0);
  if (frequency != -1.0f) ApplyFrequency(voice, frequency);
  if (volume != -1.0f) voice->SetVolume(static_cast<LONG>(volume));
  if (FAILED(voice->Play(0, 0, (flags & 1) ? DSBPLAY_LOOPING : 0))) LogMessage("Could not play sound !!!\n");
}

void SoundSlot::SetVolume(float x) {
  if (!g_soundOn) return;
  if (!(x >= 0.0f && x <= 1.0f)) return;
  // Volume is stored in hundredths of a decibel. For example, 0.75 gives -875 and 1 gives 0, while
  // 0 goes straight to the device minimum.
  volume = x == 0.0f ? static_cast<float>(DSBVOLUME_MIN) : -3500.0f * (1.0f - x);
  for (IDirectSoundBuffer* voice : voices)
    if (voice) voice->SetVolume(static_cast<LONG>(volume));
}

void SoundSlot::SetPitch(float factor) {
  if (!g_soundOn) return;
  if (!(factor > 0.0f)) return;
  // The frequency is kept even when the device cannot play it. Only the last-played voice changes
  // now; the others pick it up on their next play.
  frequency = factor * static_cast<float>(format.nSamplesPerSec);
  if (lastVoice >= 0 && voices[lastVoice]) ApplyFrequency(voices[lastVoice], frequency);
}

// ---- CSoundManager ----

CSoundManager::CSoundManager() : m_slotCount(std::clamp(Edition().soundCount, 0, kMaxSounds)) {}

CSoundManager::~CSoundManager() {
  ReleaseAll();
}

// The primary buffer is used only to set the output format and is released on both paths. m_pDS
// stays set after a later failure until ReleaseAll.
bool CSoundManager::Init(HWND window, int channels, int rate, int bits) {
  HRESULT hr = DirectSoundCreate8(nullptr, &m_pDS, nullptr);
  if (FAILED(hr)) {
    LogMessage("Sound->Init->DirectSoundCreate8 failed (hr: %x)\n", static_cast<unsigned>(hr));
    return false;
  }
  if (!m_pDS) {
    LogMessage("Sound->Init->m_pDS is NULL !!!\n");
    return false;
  }
  hr = m_pDS->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(hr)) {
    LogMessage("Sound->Init->SetCooperativeLevel failed (hr: %x)\n", static_cast<unsigned>(hr));
    return false;
  }
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  hr = m_pDS->CreateSoundBuffer(&desc, &primary, nullptr);
  if (FAILED(hr)) {
    LogMessage("Sound->Init-> CreateSoundBuffer failed (hr: %x)\n", static_cast<unsigned>(hr));
    return false;
  }
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = static_cast<WORD>(bits);
  format.nBlockAlign = static_cast<WORD>(channels * (bits / 8));
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  hr = primary->SetFormat(&format);
  if (FAILED(hr)) {
    LogMessage("Sound->Init->SetFormat failed (hr: %x)\n", static_cast<unsigned>(hr));
    primary->Release();
    return false;
  }
  primary->Release();
  return true;
}

int CSoundManager::AddSound(int entry) {
  // A future stops being valid after get, so a second AddSound for the same entry reads the pack
  // itself. get blocks until a worker has finished that entry.
  if (g_preparation && entry >= 0 && static_cast<std::size_t>(entry) < g_preparation->futures.size() &&
      g_preparation->futures[static_cast<std::size_t>(entry)].valid()) {
    PreparedSound prepared = g_preparation->futures[static_cast<std::size_t>(entry)].get();
    if (!prepared.read) {
      ++m_count;  // the attempt still takes its slot
      return -1;
    }
    // Slot range and device are checked inside AddDecodedSound, so a prepared sound meets the same
    // checks as one decoded here.
    return AddDecodedSound(prepared.result, prepared.pcm.release(), prepared.bytes, prepared.format);
  }
  std::vector<BYTE> file;
  if (!g_packFile.ReadEntry(u"sounds.sfp", entry, file)) {
    ++m_count;  // the attempt still takes its slot
    return -1;
  }
  return AddSoundFromMemory(file.data(), file.size());
}

int CSoundManager::AddSoundFromMemory(const BYTE* file, std::size_t size) {
  if (m_count < 0 || m_count >= m_slotCount || !m_pDS) {
    ++m_count;
    return -1;
  }
  BYTE* pcm = nullptr;
  DWORD bytes = 0;
  WAVEFORMATEX format{};
  const int decoded = DecodeOggFile(file, size, &pcm, &bytes, &format);
  return AddDecodedSound(decoded, pcm, bytes, format);
}

int CSoundManager::AddDecodedSound(int decoded, BYTE* pcm, DWORD bytes, const WAVEFORMATEX& decodedFormat) {
  // The slot is claimed before any check, so a failed add still uses up its slot. pcm belongs to
  // this function and is deleted on every path.
  const int index = m_count++;
  if (index < 0 || index >= m_slotCount || !m_pDS) {
    delete[] pcm;
    return -1;
  }
  SoundSlot& slot = m_slots[index];
  WAVEFORMATEX format = decodedFormat;

  // A failed decode leaves no samples, so the buffer cannot be made.
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  // A failed decode is turned into DSERR_INVALIDPARAM, so it takes the same failure path and log
  // line as a refused buffer.
  HRESULT hr = decoded == 0 ? m_pDS->CreateSoundBuffer(&desc, &buffer, nullptr) : DSERR_INVALIDPARAM;
  if (FAILED(hr)) {
    LogMessage("AddSound->Failed creating SoundBuffer!\nHR=%x\n", static_cast<unsigned>(hr));
    delete[] pcm;
    return -1;
  }

  void* locked1 = nullptr;
  void* locked2 = nullptr;
  DWORD size1 = 0, size2 = 0;
  if (FAILED(buffer->Lock(0, bytes, &locked1, &size1, &locked2, &size2, 0))) {
    LogMessage("AddSound->Failed LOCK on buffer!\n");
    delete[] pcm;
    buffer->Release();
    return -1;
  }
  std::memcpy(locked1, pcm, std::min(size1, bytes));
  // Lock may split the range into two regions; the second copy covers the bytes beyond the first
  // region.
  if (locked2 && size1 < bytes) std::memcpy(locked2, pcm + size1, std::min(size2, bytes - size1));
  delete[] pcm;
  buffer->Unlock(locked1, size1, locked2, size2);

  for (IDirectSoundBuffer*& voice : slot.voices) {
    if (FAILED(m_pDS->DuplicateSoundBuffer(buffer, &voice))) {
      LogMessage("addSound->failed duplicateSoundBuffer\n");
      // Voices duplicated before the failure stay in the slot until ReleaseAll.
      voice = nullptr;
      buffer->Release();
      return -1;
    }
  }
  // The voices share the samples; the slot keeps only them.
  buffer->Release();
  slot.format = format;
  return 0;
}

SoundSlot* CSoundManager::Slot(int id) {
  // The unsigned cast makes negative ids fail too: -1 becomes the largest unsigned value.
  if (static_cast<unsigned>(id) >= static_cast<unsigned>(m_slotCount)) return nullptr;
  return &m_slots[id];
}

void CSoundManager::Play(int id, DWORD flags) {
  if (!g_soundOn) return;
  if (SoundSlot* slot = Slot(id)) slot->PlayNextVoice(flags);
}

void CSoundManager::Stop(int id) {
  if (!g_soundOn) return;
  SoundSlot* slot = Slot(id);
  if (!slot) return;
  for (IDirectSoundBuffer* voice : slot->voices) {
    if (!voice) continue;
    voice->Stop();
    voice->SetCurrentPosition(0);
  }
}

bool CSoundManager::IsPlaying(int id) {
  if (!g_soundOn) return false;
  SoundSlot* slot = Slot(id);
  if (!slot) return false;
  for (IDirectSoundBuffer* voice : slot->voices) {
    if (!voice) continue;
    DWORD status = 0;
    voice->GetStatus(&status);
    // Only a status of exactly 0, BUFFERLOST or TERMINATED counts as not playing. A failed
    // GetStatus leaves 0, so that voice counts as silent.
    if (status != 0 && status != DSBSTATUS_BUFFERLOST && status != DSBSTATUS_TERMINATED) return true;
  }
  return false;
}

void CSoundManager::SetVolume(int id, float x) {
  if (!g_soundOn) return;
  if (SoundSlot* slot = Slot(id)) slot->SetVolume(x);
}

void CSoundManager::ReleaseAll() {
  // Every slot is walked, including those never filled, whose voices are null and skipped. This
  // also runs from the destructor.
  for (SoundSlot& slot : m_slots) {
    for (IDirectSoundBuffer*& voice : slot.voices) {
      if (!voice) continue;
      voice->Stop();
      SafeRelease(voice);
    }
  }
  SafeRelease(m_pDS);
}

// ---- Start-up ----

void PrepareSounds() {
  // The same clamp as the constructor's, so entries line up with the slots InitSound fills.
  const int count = std::clamp(Edition().soundCount, 0, kMaxSounds);
  auto prep = std::make_unique<SoundPreparation>();
  prep->promises.resize(static_cast<std::size_t>(count));
  for (auto& promise : prep->promises) prep->futures.push_back(promise.get_future());
  SoundPreparation* p = prep.get();
  auto work = [p, count] {
    // Each worker opens its own pack reader, so it never shares the main thread's reader.
    CPackFile pack;  // a reader of its own: the shared one belongs to the main thread
    // fetch_add gives each entry index to exactly one worker. cancelled is checked before
    // claiming, so a worker stops after the entry in hand.
    for (int i; !p->cancelled && (i = p->next.fetch_add(1)) < count;) {
      PreparedSound sound;
      std::vector<BYTE> file;
      sound.read = pack.ReadEntry(u"sounds.sfp", i, file);
      if (sound.read) {
        BYTE* pcm = nullptr;
        sound.result = DecodeOggFile(file.data(), file.size(), &pcm, &sound.bytes, &sound.format);
        sound.pcm.reset(pcm);
      }
      p->promises[static_cast<std::size_t>(i)].set_value(std::move(sound));
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // One core fewer than the machine has, at least 1 and at most 4. For example, 8 cores give 4
  // workers, 2 cores give 1, and 1 core gives 1.
  const int workers = static_cast<int>(std::min<unsigned>(cores > 1 ? cores - 1 : 1, 4));
  for (int w = 0; w < workers && w < count; ++w) {
    try {
      prep->workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread: what is not prepared is decoded by AddSound itself
    }
  }
  // With no worker started, prep is dropped here and AddSound decodes every sound itself.
  if (prep->workers.empty()) return;
  g_preparation = std::move(prep);
}

void InitSound() {
  // Whatever is not taken below is dropped (and its workers joined) when InitSound returns.
  struct Done {
    // Runs on every return, early ones included; destroying the preparation cancels and joins any
    // workers still running.
    ~Done() { g_preparation.reset(); }
  } done;
  // Sound stays off while loading; AddSound does not check g_soundOn.
  g_soundOn = 0;
  g_pSoundManager = new CSoundManager();
  if (!g_pSoundManager->Init(DXUTGetHWND(), 2, 44100, 16)) {
    LogMessage("Failed INITSOUND->g_pSoundManager->Init()\nSOUNDS WILL BE DISABLED!!!\n");
    return;
  }
  const int count = g_pSoundManager->SlotCount();
  for (int i = 0; i < count; ++i) {
    // The first failing sound stops loading. The remaining slots stay empty and sound stays off.
    if (g_pSoundManager->AddSound(i) != 0) {
      g_soundOn = 0;
      return;
    }
  }
  g_soundOn = 1;
}

void ApplyVolumes(float soundVolume, float musicVolume) {
  if (!g_soundOn || !g_pSoundManager) return;
  const int count = g_pSoundManager->SlotCount();
  for (int i = 0; i < count; ++i) {
    // Slot is never null here because i is below SlotCount. SetVolume ignores volumes outside 0 to
    // 1.
    const bool music = i == kMusicMenu || i == kMusicWin || i == kMusicPlay;
    g_pSoundManager->Slot(i)->SetVolume(music ? musicVolume : soundVolume);
  }
}
