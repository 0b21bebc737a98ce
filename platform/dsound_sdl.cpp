// DirectSound devices and buffers over SDL audio, with a software mixer on the audio thread.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dsound.h"
#include "platform/zeroed_block.h"

namespace {

// Output frames per second; MixInto divides each buffer's frequency by it to get how far a voice
// moves through its own frames per output frame.
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// Requested size of each audio callback in frames; at 4 bytes a frame this asks SDL for 4096-byte
// chunks.
constexpr Uint16 kOutputChunkFrames = 1024;

// Volume and pan values in hundredths of a decibel to a linear gain; -10000 and below is silence.
float CentibelGain(LONG hundredthsDb) {
  // At or below -10000 the gain is 0 and at 0 or above it is 1; between them it is 10^(v/2000), so
  // -2000 gives 0.1 and -600 about 0.501.
  if (hundredthsDb <= DSBVOLUME_MIN) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// Accepts only what ReadFrame can decode: 1 or 2 channels of 8- or 16-bit PCM whose nBlockAlign
// equals channels x bytes per sample (16-bit stereo must say 4), which keeps the frame stride in
// ReadFrame and SetCurrentPosition right.
bool IsValidPcmFormat(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  if (f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8)) return false;
  return true;
}

// One block of samples, shared by a buffer and all of its duplicates.
struct SampleBlock {
  platform::ZeroedBlock bytes;
};

class SoundBuffer;

// What the audio thread sees: the list of live secondary buffers and the lock that guards their
// playing state. Buffers and the device each hold a reference, so either may go first.
struct MixerCore {
  // Guards the voices list and every SoundBuffer field marked as guarded; the audio callback holds
  // it for a whole mix, so a game-thread setter waits until that mix ends.
  std::mutex mutex;
  std::vector<SoundBuffer*> voices;
  // Kept between mixes so that assign can reuse its capacity instead of allocating on the audio
  // thread each time.
  std::vector<float> scratch;
  // Written by SetCooperativeLevel and read only by PrimaryBuffer::SetFormat, which may run on
  // another thread, hence atomic.
  std::atomic<DWORD> cooperativeLevel{0};  // set by the device, read by the primary buffer

  void Mix(std::int16_t* out, int frames);  // with mutex held
};

class SoundBuffer final : public IDirectSoundBuffer {
 public:
  SoundBuffer(std::shared_ptr<MixerCore> core, std::shared_ptr<SampleBlock> samples,
              const WAVEFORMATEX& format, DWORD flags)
      : core_(std::move(core)), samples_(std::move(samples)), format_(format), flags_(flags) {
    frequency_ = format_.nSamplesPerSec;
    // Exact division: CreateSoundBuffer trims the byte count to whole frames, and duplicates share
    // that same block.
    frames_ = samples_->bytes.size() / format_.nBlockAlign;
    // From here the audio thread can reach the buffer, but it adds nothing to the mix until Play
    // sets playing_.
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->voices.push_back(this);
  }

  ~SoundBuffer() override {
    // Removing itself under the lock means the audio thread never calls MixInto on a freed buffer;
    // the shared core_ keeps the list alive even when the device was released first.
    std::lock_guard<std::mutex> lock(core_->mutex);
    auto& v = core_->voices;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }

  // Makes a stopped copy at position 0 that shares the samples and starts with this buffer's
  // volume, pan and frequency.
  SoundBuffer* Duplicate() {
    auto* copy = new (std::nothrow) SoundBuffer(core_, samples_, format_, flags_);
    if (!copy) return nullptr;
    // Taken only after construction, because the constructor locks the same non-recursive mutex to
    // register the copy; holding it across the new would deadlock.
    std::lock_guard<std::mutex> lock(core_->mutex);
    copy->frequency_ = frequency_;
    copy->volume_ = volume_;
    copy->pan_ = pan_;
    // The gains are derived from volume and pan, so they must be recomputed after copying those.
    copy->UpdateGains();
    return copy;
  }

  // refs_ starts at 1, so the creator owns the first reference and the last Release deletes.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // position_ is in fractional source frames; the cursor is the truncated frame times
    // nBlockAlign, so 100.7 in 16-bit stereo reports 400. Play and write cursors are always equal
    // here.
    DWORD bytes = static_cast<DWORD>(static_cast<std::size_t>(position_) * format_.nBlockAlign);
    if (playCursor) *playCursor = bytes;
    if (writeCursor) *writeCursor = bytes;
    return DS_OK;
  }

  HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override {
    // Either pointer is enough: a caller may ask only for the size through sizeWritten.
    if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
    if (format) {
      if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
      *format = format_;
    }
    if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
  }

  HRESULT GetVolume(LONG* volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    // flags_ is const, so the capability check needs no lock; only the read of volume_ does.
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(core_->mutex);
    *volume = volume_;
    return DS_OK;
  }

  HRESULT GetPan(LONG* pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(core_->mutex);
    *pan = pan_;
    return DS_OK;
  }

  HRESULT GetFrequency(DWORD* frequency) override {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(core_->mutex);
    *frequency = frequency_;
    return DS_OK;
  }

  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(core_->mutex);
    *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override {
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    const DWORD size = static_cast<DWORD>(samples_->bytes.size());
    // The flags are applied before validation: FROMWRITECURSOR replaces offset with the current
    // cursor and ENTIREBUFFER replaces bytes with the whole size.
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // Only one lock may be outstanding; locked_ is touched only by the game thread, so it is a
    // plain bool.
    if (locked_) return DSERR_INVALIDCALL;
    std::uint8_t* base = samples_->bytes.data();
    // A region running past the end wraps to the start: size 1000, offset 800, bytes 300 gives 200
    // bytes at base+800 and 100 at base, and then part2 and bytes2 are required.
    const DWORD first = std::min(bytes, size - offset);
    *part1 = base + offset;
    *bytes1 = first;
    const DWORD rest = bytes - first;
    if (rest > 0 && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    // part2 is null when the region did not wrap.
    if (part2) *part2 = rest > 0 ? base : nullptr;
    if (bytes2) *bytes2 = rest;
    locked_ = true;
    return DS_OK;
  }

  HRESULT Unlock(void* part1, DWORD, void*, DWORD) override {
    // The sizes are ignored; the bytes were written straight into the shared sample block, so
    // duplicates play them too.
    if (!locked_ || !part1) return DSERR_INVALIDPARAM;
    locked_ = false;
    return DS_OK;
  }

  HRESULT Play(DWORD, DWORD priority, DWORD flags) override {
    // Only priority 0 is accepted.
    if (priority != 0) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(core_->mutex);
    playing_ = true;
    // Play leaves position_ alone: a stopped buffer resumes where Stop left it, and one that ran
    // to its end was already rewound to 0 by MixInto.
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD position) override {
    if (position >= samples_->bytes.size()) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(core_->mutex);
    // Integer division rounds the byte offset down to a whole frame: byte 7 in 16-bit stereo
    // becomes frame 1.
    position_ = static_cast<double>(position / format_.nBlockAlign);
    return DS_OK;
  }

  // A secondary buffer's format is fixed at creation.
  HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }

  HRESULT SetVolume(LONG volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(core_->mutex);
    volume_ = volume;
    // Updated under the same lock as volume_, so the audio thread never sees one gain recomputed
    // and the other stale.
    UpdateGains();
    return DS_OK;
  }

  HRESULT SetPan(LONG pan) override {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(core_->mutex);
    pan_ = pan;
    UpdateGains();
    return DS_OK;
  }

  HRESULT SetFrequency(DWORD frequency) override {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL restores the rate of the buffer's format.
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(core_->mutex);
    frequency_ = frequency;
    return DS_OK;
  }

  HRESULT Stop() override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // Stop keeps the position, so a later Play continues from there.
    playing_ = false;
    return DS_OK;
  }

  HRESULT Restore() override { return DS_OK; }

  // Adds this voice's next `frames` output frames to the stereo accumulator (audio thread, lock held).
  void MixInto(float* acc, int frames) {
    if (!playing_ || frames_ == 0) return;
    // Source frames advanced per output frame: a 22050 Hz buffer moves 0.5, a 88200 Hz buffer 2.0.
    const double step = static_cast<double>(frequency_) / kOutputRate;
    const double length = static_cast<double>(frames_);
    for (int i = 0; i < frames; ++i) {
      const std::size_t index = static_cast<std::size_t>(position_);
      const float frac = static_cast<float>(position_ - static_cast<double>(index));
      std::size_t next = index + 1;
      // Linear interpolation between a frame and its successor; past the last frame the successor
      // is frame 0 when looping, otherwise the last frame itself, so frac changes nothing there.
      if (next >= frames_) next = looping_ ? 0 : index;
      float l0, r0, l1, r1;
      ReadFrame(index, l0, r0);
      ReadFrame(next, l1, r1);
      acc[2 * i] += (l0 + (l1 - l0) * frac) * gainLeft_;
      acc[2 * i + 1] += (r0 + (r1 - r0) * frac) * gainRight_;
      position_ += step;
      if (position_ >= length) {
        if (looping_) {
          // fmod keeps the overshoot: with 1000 frames, 1000.3 becomes 0.3 rather than 0.
          position_ = std::fmod(position_, length);
        } else {
          // A sound that ran to its end stops and goes back to its start.
          playing_ = false;
          position_ = 0.0;
          return;
        }
      }
    }
  }

 private:
  void UpdateGains() {
    const float volume = CentibelGain(volume_);
    // A positive pan lowers the left channel and a negative one the right: volume -600 with pan
    // 2000 gives left 0.501 x 0.1 ≈ 0.05 and right 0.501.
    gainLeft_ = volume * CentibelGain(pan_ > 0 ? -pan_ : 0);
    gainRight_ = volume * CentibelGain(pan_ < 0 ? pan_ : 0);
  }

  void ReadFrame(std::size_t frame, float& left, float& right) const {
    // Samples are little-endian signed 16-bit, or unsigned 8-bit centred on 128 and scaled by 256
    // into the same range (255 gives 32512, 0 gives -32768); mono feeds both channels.
    const std::uint8_t* p = samples_->bytes.data() + frame * format_.nBlockAlign;
    if (format_.wBitsPerSample == 16) {
      left = static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
      right =
          format_.nChannels == 2 ? static_cast<float>(static_cast<std::int16_t>(p[2] | (p[3] << 8))) : left;
    } else {
      left = static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
      right = format_.nChannels == 2 ? static_cast<float>((static_cast<int>(p[1]) - 128) * 256) : left;
    }
  }

  std::atomic<ULONG> refs_{1};
  std::shared_ptr<MixerCore> core_;
  std::shared_ptr<SampleBlock> samples_;
  const WAVEFORMATEX format_;
  const DWORD flags_;
  std::size_t frames_ = 0;
  bool locked_ = false;  // game thread only

  // Guarded by core_->mutex.
  bool playing_ = false;
  bool looping_ = false;
  double position_ = 0.0;  // in source frames
  DWORD frequency_ = 0;
  LONG volume_ = 0;
  LONG pan_ = 0;
  float gainLeft_ = 1.0f;
  float gainRight_ = 1.0f;
};

// Sums every registered voice in float, then converts once; callers hold mutex, and out must hold
// frames x 2 samples.
void MixerCore::Mix(std::int16_t* out, int frames) {
  std::vector<float>& acc = scratch;
  // assign resizes and zeroes, so a silent or empty voice list yields silence.
  acc.assign(static_cast<std::size_t>(frames) * kOutputChannels, 0.0f);
  for (SoundBuffer* voice : voices) voice->MixInto(acc.data(), frames);
  for (std::size_t i = 0; i < acc.size(); ++i) {
    // Clamped before conversion so loud overlaps clip instead of wrapping: two voices at 30000 sum
    // to 60000 and write 32767.
    const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
    out[i] = static_cast<std::int16_t>(std::lrint(v));
  }
}

// The primary buffer: it keeps the format the game sets and does nothing else.
class PrimaryBuffer final : public IDirectSoundBuffer {
 public:
  explicit PrimaryBuffer(std::shared_ptr<MixerCore> core) : core_(std::move(core)) {
    // Starts as the output format: 4 bytes a frame, 44100 x 4 average bytes a second.
    format_ = {WAVE_FORMAT_PCM, kOutputChannels, kOutputRate, kOutputRate * 4, 4, 16, 0};
  }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
    if (playCursor) *playCursor = 0;
    if (writeCursor) *writeCursor = 0;
    return DS_OK;
  }
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override {
    if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
    if (format) {
      if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
      *format = format_;
    }
    if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  HRESULT GetVolume(LONG*) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetPan(LONG*) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetFrequency(DWORD*) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = 0;
    return DS_OK;
  }
  // Lock and Play fail this way at every cooperative level.
  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT SetFormat(const WAVEFORMATEX* format) override {
    if (!format) return DSERR_INVALIDPARAM;
    // Needs DSSCL_PRIORITY or a higher level; the stored format is only reported back by
    // GetFormat.
    if (core_->cooperativeLevel < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!IsValidPcmFormat(*format)) return DSERR_BADFORMAT;
    // The average byte rate must agree with rate and block size: 22050 Hz 16-bit stereo must say
    // 88200.
    if (format->nAvgBytesPerSec != format->nSamplesPerSec * format->nBlockAlign) return DSERR_INVALIDPARAM;
    format_ = *format;
    format_.cbSize = 0;
    return DS_OK;
  }
  HRESULT SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT Stop() override { return DS_OK; }
  HRESULT Restore() override { return DS_OK; }

 private:
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<MixerCore> core_;
  WAVEFORMATEX format_;
};

// len is in bytes; at 2 channels of 2 bytes, 4096 bytes are 1024 frames. The lock keeps
// game-thread calls from changing voices mid-mix.
void SDLCALL AudioCallback(void* userdata, Uint8* stream, int len) {
  auto* core = static_cast<MixerCore*>(userdata);
  const int frames = len / static_cast<int>(kOutputChannels * sizeof(std::int16_t));
  std::lock_guard<std::mutex> lock(core->mutex);
  core->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

class SdlDirectSound final : public IDirectSound8 {
 public:
  SdlDirectSound() : core_(std::make_shared<MixerCore>()) {}

  ~SdlDirectSound() override {
    if (device_ != 0) {
      // Closing waits for a running callback, so the core is no longer touched by the audio thread.
      SDL_CloseAudioDevice(device_);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Released after the output is closed; buffers still holding core_ keep the mixer alive.
    if (primary_) primary_->Release();
  }

  // Opens the default output and starts the audio thread; false when there is none.
  bool OpenOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kOutputChunkFrames;
    want.callback = AudioCallback;
    // A raw pointer into core_: the device is closed in the destructor body, before the member
    // core_ is destroyed.
    want.userdata = core_.get();
    SDL_AudioSpec have{};
    // With no allowed changes SDL converts for us, so the callback always receives the requested
    // 16-bit stereo at 44100 Hz and have is not needed.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    // Unpausing starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  // Same locking and mixing as the audio callback, for test devices that have no output.
  void MixNow(std::int16_t* out, int frames) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->Mix(out, frames);
  }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) override {
    if (outer) return DSERR_NOAGGREGATION;
    if (!desc || !buffer || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // One primary per device, made on first request; the device keeps one reference and each
    // caller gets another.
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      // A primary description must carry no size and no format.
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
      if (!primary_) {
        primary_ = new (std::nothrow) PrimaryBuffer(core_);
        if (!primary_) return DSERR_OUTOFMEMORY;
      }
      primary_->AddRef();
      *buffer = primary_;
      return DS_OK;
    }
    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& format = *desc->lpwfxFormat;
    if (!IsValidPcmFormat(format)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    // The buffer holds whole frames only.
    const DWORD bytes = desc->dwBufferBytes - desc->dwBufferBytes % format.nBlockAlign;
    auto samples = std::make_shared<SampleBlock>();
    try {
      // An allocation failure arrives as bad_alloc and becomes DSERR_OUTOFMEMORY.
      samples->bytes = platform::ZeroedBlock(bytes);
      // Silence: 0 for 16-bit samples, 128 for 8-bit ones.
      if (format.wBitsPerSample == 8) std::memset(samples->bytes.data(), 0x80, bytes);
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    WAVEFORMATEX kept = format;
    // The stored copy drops cbSize, so extra format bytes are never kept.
    kept.cbSize = 0;
    auto* created = new (std::nothrow) SoundBuffer(core_, std::move(samples), kept, desc->dwFlags);
    if (!created) return DSERR_OUTOFMEMORY;
    *buffer = created;
    return DS_OK;
  }

  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override {
    if (!original || !duplicate) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    auto* source = dynamic_cast<SoundBuffer*>(original);
    if (!source) return DSERR_INVALIDCALL;  // the primary buffer or a foreign object
    SoundBuffer* copy = source->Duplicate();
    if (!copy) return DSERR_OUTOFMEMORY;
    *duplicate = copy;
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    // Levels 1 to 4 are accepted; the value only matters to the primary buffer's SetFormat.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    core_->cooperativeLevel = level;
    return DS_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<MixerCore> core_;
  SDL_AudioDeviceID device_ = 0;
  PrimaryBuffer* primary_ = nullptr;  // one reference held by the device
};

}  // namespace

HRESULT DirectSoundCreate8(const void* guid, IDirectSound8** device, void* outer) {
  if (!device) return DSERR_INVALIDPARAM;
  *device = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (guid) return DSERR_NODRIVER;  // only the default device exists
  auto* created = new (std::nothrow) SdlDirectSound();
  if (!created) return DSERR_OUTOFMEMORY;
  // Releasing the only reference deletes the device; its destructor skips SDL because device_ is
  // still 0.
  if (!created->OpenOutput()) {
    created->Release();
    return DSERR_NODRIVER;
  }
  *device = created;
  return DS_OK;
}

HRESULT DirectSoundCreateForTests(IDirectSound8** device) {
  if (!device) return DSERR_INVALIDPARAM;
  *device = new (std::nothrow) SdlDirectSound();
  return *device ? DS_OK : DSERR_OUTOFMEMORY;
}

void DirectSoundMixForTests(IDirectSound8* device, std::int16_t* out, int frames) {
  // Devices of another type, a null out or a non-positive count are ignored.
  auto* ds = dynamic_cast<SdlDirectSound*>(device);
  if (!ds || !out || frames <= 0) return;
  ds->MixNow(out, frames);
}
