// The placeholder sounds of the content builder: each game's numbered sounds
// synthesised and encoded as complete Ogg Vorbis files, ready to be stored as
// the entries of sounds.sfp in index order.
#pragma once

#include <cstdint>
#include <vector>

// One Ogg Vorbis file per sound id: 31 for game A, 28 for game B. Mono or
// stereo; the music sounds 6 and 9 loop seamlessly, 8 is a short jingle; the
// pitched sounds (7, 21, 24) are at 22050 Hz so that pitches up to about 9x
// stay within what the mixer plays. The output is the same on every run.
std::vector<std::vector<std::uint8_t>> BuildGameSounds(bool gameB);

// Encodes interleaved float samples (-1..1) as one Ogg Vorbis file; empty on
// failure.
std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate);
