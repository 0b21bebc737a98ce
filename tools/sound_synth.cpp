/*
 * Synthesises the games' numbered sound effects and music loops from sine tones and low-passed
 * noise, and encodes each one as an Ogg Vorbis file held in memory. Each effect builds a mono
 * Signal at a fixed rate by adding tones and noise into its sample buffer, and Encode normalises
 * its peak before handing it to EncodeOggVorbis. Music builds two Signals, interleaves them as
 * stereo and encodes them directly. BuildGameSounds pushes the sounds in id order, so a sound's
 * vector index is its id. Noise comes from a seeded generator and the Ogg serial is fixed, so the
 * same calls give the same samples.
 */
#include "tools/sound_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr int kPitchedRate = 22050;

// A mono signal being built at a fixed rate.
struct Signal {
  int rate;
  std::vector<float> s;

  // The sample count is truncated and starts at silence: 0.06 s at 44100 Hz gives 2646 zero
  // samples.
  Signal(int r, double seconds) : rate(r), s(static_cast<std::size_t>(seconds * r), 0.0f) {}
  double Seconds() const { return static_cast<double>(s.size()) / rate; }
};

// Deterministic noise (no dependence on the C runtime's generator).
struct Noise {
  std::uint32_t state;
  explicit Noise(std::uint32_t seed) : state(seed) {}
  float Next() {
    // Linear congruential step; the unsigned multiply wraps mod 2^32.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23 give 0 to just under 2, so the result lies in -1 to just
    // under 1.
    return static_cast<float>(static_cast<double>(state >> 8) / 8388608.0 - 1.0);
  }
};

// Attack/exponential-decay envelope.
double Envelope(double t, double attack, double decay) {
  if (t < 0) return 0;
  // Rises linearly over `attack` seconds (at once when attack is 0), while the exponential falls
  // to 1/e after `decay` seconds.
  const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return a * std::exp(-t / decay);
}

// Adds a tone whose frequency glides from f0 to f1, with a few harmonics.
void AddTone(Signal& sig, double start, double length, double f0, double f1, double gain, double attack,
             double decay, std::initializer_list<double> harmonics = {1.0}) {
  double phase = 0;
  const int first = static_cast<int>(start * sig.rate);
  const int count = static_cast<int>(length * sig.rate);
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(first + i);
    // Samples past the signal's end are dropped; the signal never grows.
    if (at >= sig.s.size()) break;
    const double t = static_cast<double>(i) / sig.rate;
    // The glide is spread over `length`, so f reaches f1 only at the note's last sample.
    const double f = f0 + (f1 - f0) * (t / length);
    // Phase is accumulated rather than computed as 2*pi*f*t, so a gliding frequency does not jump
    // in phase.
    phase += 2 * kPi * f / sig.rate;
    double v = 0;
    int h = 1;
    // Harmonic amplitudes are listed from the fundamental upwards; harmonic h runs at h times the
    // phase.
    for (double amp : harmonics) v += amp * std::sin(phase * h++);
    // A short release so notes end without a click.
    const double release = std::min(1.0, (length - t) / 0.005);
    sig.s[at] += static_cast<float>(gain * v * Envelope(t, attack, decay) * release);
  }
}

// Adds low-passed noise (a one-pole filter whose cutoff glides from c0 to c1,
// 0..1).
void AddNoise(Signal& sig, double start, double length, double c0, double c1, double gain, double attack,
              double decay, std::uint32_t seed) {
  Noise noise(seed);
  double y = 0;
  const int first = static_cast<int>(start * sig.rate);
  const int count = static_cast<int>(length * sig.rate);
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(first + i);
    if (at >= sig.s.size()) break;
    const double t = static_cast<double>(i) / sig.rate;
    const double c = c0 + (c1 - c0) * (t / length);
    // One-pole low-pass: c = 1 passes the raw noise, values near 0 smooth it heavily; y carries
    // state from sample to sample.
    y += c * (noise.Next() - y);
    const double release = std::min(1.0, (length - t) / 0.005);
    sig.s[at] += static_cast<float>(gain * y * Envelope(t, attack, decay) * release);
  }
}

double Note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

void Normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  // A silent signal is left alone rather than divided by zero.
  if (m <= 0) return;
  // Scales up or down so the largest magnitude equals `peak`: a maximum of 2.0 with peak 0.8 gives
  // a factor of 0.4.
  for (float& v : s) v *= peak / m;
}

std::vector<std::uint8_t> Encode(Signal sig, float peak = 0.8f) {
  Normalise(sig.s, peak);
  return EncodeOggVorbis(sig.s, 1, sig.rate);
}

// ---- The effects ----

Signal Click() {
  Signal s(kRate, 0.06);
  AddTone(s, 0, 0.06, 1800, 1200, 1.0, 0.001, 0.012);
  AddNoise(s, 0, 0.02, 0.6, 0.3, 0.4, 0, 0.004, 11);
  return s;
}

Signal Blast(double seconds, double body, std::uint32_t seed) {
  Signal s(kRate, seconds);
  // The noise darkens from cutoff 0.5 to 0.03 while decaying over a quarter of the length, under a
  // tone that drops to 40% of `body`.
  AddNoise(s, 0, seconds, 0.5, 0.03, 1.0, 0.002, seconds / 4, seed);
  AddTone(s, 0, seconds * 0.6, body, body * 0.4, 0.8, 0.002, seconds / 6);
  return s;
}

Signal Chime(std::initializer_list<int> notes, double spacing, double ring, int rate = kRate) {
  // Room for every onset plus the ring: Chime({12, 19, 24}, 0.05, 0.6) lasts 0.15 + 0.6 = 0.75 s.
  const double total = spacing * static_cast<double>(notes.size()) + ring;
  Signal s(rate, total);
  double at = 0;
  for (int n : notes) {
    // Each note rings until the signal's end, so later notes are shorter.
    AddTone(s, at, total - at, Note(n), Note(n), 0.5, 0.003, ring / 3, {1.0, 0.3, 0.15});
    at += spacing;
  }
  return s;
}

Signal Blip(double f0, double f1, double seconds, int rate) {
  Signal s(rate, seconds);
  AddTone(s, 0, seconds, f0, f1, 1.0, 0.003, seconds / 2.5, {1.0, 0.25});
  return s;
}

Signal Swoosh(double seconds, double c0, double c1, std::uint32_t seed, int rate = kRate) {
  Signal s(rate, seconds);
  const double mid = seconds / 2;
  // A decay of 1e9 s leaves the envelope as just the attack ramp, rising over the first half.
  AddNoise(s, 0, seconds, c0, c1, 1.0, mid, 1e9, seed);
  // Fade the tail out after the rise.
  for (std::size_t i = 0; i < s.s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Fades linearly from full at the midpoint to zero at the end.
    if (t > mid) s.s[i] *= static_cast<float>(std::max(0.0, 1.0 - (t - mid) / (seconds - mid)));
  }
  return s;
}

Signal Buzz() {
  Signal s(kRate, 0.25);
  AddTone(s, 0, 0.12, 160, 150, 0.7, 0.002, 0.2, {1.0, 0.5, 0.33, 0.25});
  AddTone(s, 0.13, 0.12, 140, 130, 0.7, 0.002, 0.2, {1.0, 0.5, 0.33, 0.25});
  return s;
}

Signal Crunch(double seconds, double cutoff, std::uint32_t seed) {
  Signal s(kRate, seconds);
  // Four bursts start at 0, 1/6, 2/6 and 3/6 of the length, each half as long, with gains 1, 0.8,
  // 0.6 and 0.4; the last ends at 5/6.
  for (int k = 0; k < 4; ++k)
    AddNoise(s, k * seconds / 6, seconds / 2, cutoff, cutoff / 3, 1.0 - 0.2 * k, 0.001, seconds / 8,
             seed + static_cast<std::uint32_t>(k));
  return s;
}

Signal Zap() {
  Signal s(kRate, 0.35);
  // The second harmonic is off and the third sits at 0.4.
  AddTone(s, 0, 0.35, 1600, 200, 0.8, 0.002, 0.12, {1.0, 0.0, 0.4});
  AddNoise(s, 0, 0.1, 0.7, 0.2, 0.3, 0, 0.03, 77);
  return s;
}

// ---- The music ----

// A loop of `bars` bars of four beats: a chord pad, a bass line and a melody,
// all notes ending inside the loop so that its end joins its start without a
// click. Stereo: the melody leans left, the bass right.
std::vector<float> MusicLoop(double bpm, const std::vector<std::vector<int>>& chords,
                             const std::vector<int>& melody, double melodyBeats, std::uint32_t seed) {
  const double beat = 60.0 / bpm;
  const int bars = static_cast<int>(chords.size());
  // Four beats per chord: four bars at 96 bpm give a 0.625 s beat and a 10 s loop.
  const double length = bars * 4 * beat;
  Signal left(kRate, length), right(kRate, length);
  for (int b = 0; b < bars; ++b) {
    const double at = b * 4 * beat;
    for (int n : chords[b]) {
      AddTone(left, at, 4 * beat, Note(n), Note(n), 0.12, 0.08, 2.5, {1.0, 0.2});
      // The right pad is detuned by 0.3% so the two channels beat slightly against each other.
      AddTone(right, at, 4 * beat, Note(n) * 1.003, Note(n) * 1.003, 0.12, 0.08, 2.5, {1.0, 0.2});
    }
    // The bass plays an octave below each chord's first note, so every chord needs at least one
    // note.
    const int root = chords[b].front() - 12;
    for (int q = 0; q < 4; ++q) {
      AddTone(right, at + q * beat, beat * 0.9, Note(root), Note(root), 0.3, 0.005, 0.25, {1.0, 0.5});
      AddTone(left, at + q * beat, beat * 0.9, Note(root), Note(root), 0.12, 0.005, 0.25, {1.0, 0.5});
    }
  }
  double at = 0;
  for (int n : melody) {
    // Values of -100 or below are rests: nothing plays, but time still advances.
    if (n > -100) {
      // Notes last 95% of their step, so each ends before the next begins and the last before the
      // loop wraps.
      AddTone(left, at, melodyBeats * beat * 0.95, Note(n), Note(n), 0.3, 0.01, 0.5, {1.0, 0.35, 0.1});
      AddTone(right, at, melodyBeats * beat * 0.95, Note(n), Note(n), 0.15, 0.01, 0.5, {1.0, 0.35, 0.1});
    }
    at += melodyBeats * beat;
    // Melody notes beyond the loop's length are dropped.
    if (at >= length) break;
  }
  // A soft shaker on the off-beats.
  for (int q = 0; q < bars * 4; ++q) {
    // Each channel gets its own seed, so the shaker noise differs left and right.
    AddNoise(left, (q + 0.5) * beat, 0.08, 0.9, 0.8, 0.05, 0.002, 0.02, seed + static_cast<std::uint32_t>(q));
    AddNoise(right, (q + 0.5) * beat, 0.08, 0.9, 0.8, 0.05, 0.002, 0.02,
             seed + 1000u + static_cast<std::uint32_t>(q));
  }
  // Interleaved as left, right, left, right, as EncodeOggVorbis expects for two channels.
  std::vector<float> stereo(left.s.size() * 2);
  for (std::size_t i = 0; i < left.s.size(); ++i) {
    stereo[2 * i] = left.s[i];
    stereo[2 * i + 1] = right.s[i];
  }
  Normalise(stereo, 0.7f);
  return stereo;
}

std::vector<std::uint8_t> MenuMusic() {
  // A calm loop in A minor, 96 bpm, four bars (10 s).
  const std::vector<std::vector<int>> chords = {{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-5, -2, 2}};
  const std::vector<int> melody = {12, 10, 7, 10, 12, 15, 14, 12, 8, 7,    5, 7, 3, 5, 7, 8,
                                   5,  3,  2, 3,  5,  7,  5,  3,  2, -100, 7, 5, 3, 2, 0, -100};
  // 32 half-beat steps make 16 beats, exactly the four bars of chords; the loop is normalised by
  // MusicLoop, not Encode.
  return EncodeOggVorbis(MusicLoop(96, chords, melody, 0.5, 600), 2, kRate);
}

std::vector<std::uint8_t> PlayMusic() {
  // A livelier loop in C major, 120 bpm, six bars (12 s).
  const std::vector<std::vector<int>> chords = {{3, 7, 10}, {-2, 3, 7}, {0, 3, 8},
                                                {-4, 0, 5}, {-2, 2, 5}, {-2, 3, 7}};
  const std::vector<int> melody = {15, 19, 22, 19, 15, 14, 15, 17, 10, 14,   17, 14, 10, 12,   14, 15,
                                   12, 15, 20, 15, 12, 10, 12, 15, 8,  12,   15, 12, 8,  7,    8,  12,
                                   14, 17, 21, 17, 14, 12, 14, 17, 15, -100, 14, 12, 10, -100, 7,  -100};
  // 48 half-beat steps make 24 beats, matching the six chord bars.
  return EncodeOggVorbis(MusicLoop(120, chords, melody, 0.5, 900), 2, kRate);
}

std::vector<std::uint8_t> WinJingle() {
  Signal s(kRate, 2.6);
  const int notes[] = {3, 7, 10, 15};
  // An arpeggio with onsets 0.14 s apart, each note ringing to the jingle's end at 2.6 s.
  for (int i = 0; i < 4; ++i)
    AddTone(s, i * 0.14, 2.6 - i * 0.14, Note(notes[i]), Note(notes[i]), 0.4, 0.005, 0.6, {1.0, 0.4, 0.2});
  for (int n : {3, 7, 10, 15, 19}) AddTone(s, 0.6, 2.0, Note(n), Note(n), 0.25, 0.01, 0.8, {1.0, 0.3, 0.1});
  return Encode(std::move(s));
}

}  // namespace

std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate) {
  std::vector<std::uint8_t> out;
  // Only mono and stereo are accepted; bad arguments give an empty vector.
  if (channels < 1 || channels > 2 || rate <= 0) return out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // VBR quality 0.3 on libvorbis's -0.1 to 1 scale; if setup fails, the output is empty.
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os,
                  0x56513030 + rate + channels);  // fixed serial: the same file on every run

  auto writePage = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) writePage(page);

  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  constexpr std::size_t kChunk = 4096;
  bool ended = false;
  for (std::size_t done = 0; !ended;) {
    // done never passes frames, so the subtraction cannot wrap; n is 0 once every frame has been
    // written.
    const std::size_t n = std::min(kChunk, frames - done);
    if (n == 0) {
      // Writing 0 frames tells libvorbis the input has ended; it then emits the final packets,
      // whose page carries the end-of-stream flag that stops the loop.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          writePage(page);
          // Pages already queued in this round are still written before the outer loop ends.
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<std::vector<std::uint8_t>> BuildGameSounds(bool gameB) {
  std::vector<std::vector<std::uint8_t>> sounds;
  // The push order defines the ids: inserting or removing a line shifts every later sound's id.
  sounds.push_back(Encode(Chime({12, 19, 24}, 0.05, 0.6)));           // 0 star sparkle
  sounds.push_back(Encode(Click()));                                  // 1 button click
  sounds.push_back(Encode(Blast(0.6, 120, 2)));                       // 2 small blast
  sounds.push_back(Encode(Blast(1.2, 80, 3)));                        // 3 big blast
  sounds.push_back(Encode(Blast(0.9, 100, 4)));                       // 4 bomb
  sounds.push_back(Encode(Chime({7, 11, 14, 19}, 0.07, 0.8)));        // 5 goal / special made
  sounds.push_back(MenuMusic());                                      // 6 menu music (loop)
  sounds.push_back(Encode(Blip(880, 990, 0.12, kPitchedRate)));       // 7 select (pitched)
  sounds.push_back(WinJingle());                                      // 8 level won jingle
  sounds.push_back(PlayMusic());                                      // 9 play music (loop)
  sounds.push_back(Encode(Zap()));                                    // 10 destroy one
  sounds.push_back(Encode(Swoosh(0.5, 0.05, 0.6, 10)));               // 11 power-up fires
  sounds.push_back(Encode(Buzz()));                                   // 12 refused
  sounds.push_back(Encode(Blip(600, 300, 0.2, kRate)));               // 13 combo broken / deselect
  sounds.push_back(Encode(Blip(500, 700, 0.1, kRate)));               // 14 move completed
  sounds.push_back(Encode(Crunch(0.25, 0.5, 15)));                    // 15 layer removed
  sounds.push_back(Encode(Blast(0.25, 180, 16)));                     // 16 hit
  sounds.push_back(Encode(Blip(300, 220, 0.06, kRate)));              // 17 landed
  sounds.push_back(Encode(Crunch(0.35, 0.35, 18)));                   // 18 stone broken
  sounds.push_back(Encode(Crunch(0.5, 0.25, 19)));                    // 19 block broken
  sounds.push_back(Encode(Chime({24, 28, 31, 36}, 0.03, 0.4)));       // 20 ice thawed
  sounds.push_back(Encode(Chime({3, 10}, 0.04, 0.3, kPitchedRate)));  // 21 combo step (pitched)
  sounds.push_back(Encode(Zap()));                                    // 22 combo strike
  sounds.push_back(Encode(Chime({3, 7, 10, 15, 19}, 0.06, 0.9)));     // 23 full combo
  // Only id 24 differs between the games here: game B gets a swoosh at the pitched rate, game A a
  // rising blip.
  if (gameB) {
    sounds.push_back(Encode(Swoosh(0.3, 0.1, 0.5, 24, kPitchedRate)));  // 24 swoosh
  } else {
    sounds.push_back(Encode(Blip(440, 660, 0.15, kPitchedRate)));  // 24 cascade (pitched)
  }
  sounds.push_back(Encode(Swoosh(0.3, 0.1, 0.5, 25)));        // 25 swoosh
  sounds.push_back(Encode(Chime({0, 4, 7, 12}, 0.05, 0.7)));  // 26 charge full
  sounds.push_back(Encode(Chime({-5, 2}, 0.1, 0.8)));         // 27 bell
  // Ids 28 to 30 exist only for game A, which therefore has 31 sounds to game B's 28.
  if (!gameB) {
    sounds.push_back(Encode(Blip(700, 900, 0.08, kRate)));     // 28 pop
    sounds.push_back(Encode(Chime({12, 16, 19}, 0.08, 0.9)));  // 29 time bonus
    sounds.push_back(Encode(Swoosh(0.7, 0.02, 0.4, 30)));      // 30 reshuffle
  }
  return sounds;
}
