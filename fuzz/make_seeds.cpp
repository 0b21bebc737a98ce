// Writes the fuzz targets' seed inputs: the entries of a built game's packs sorted by the reader
// that takes them, its strings.sbs and pack files, and user files written by the games' own savers.
//
//   make_seeds <game folder with Resources/> <corpus folder>
//
// Each seed goes to <corpus folder>/<target>/seed-<name>. Big pictures and sounds are skipped: the
// fuzzers mutate small inputs much faster, and small files cover the same code.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "platform/winfile.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteSeed(const fs::path& corpus, const std::string& target, const std::string& name,
               const Bytes& bytes) {
  fs::create_directories(corpus / target);
  std::ofstream out(corpus / target / ("seed-" + name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The target that reads an entry of that name, or "" for none wanted.
std::string TargetFor(const std::string& pack, const std::string& name, std::size_t size) {
  const std::string ext = name.find('.') == std::string::npos ? "" : name.substr(name.rfind('.') + 1);
  if (pack == "levrect.sfp" || pack == "levhexa.sfp") return "fuzz_level";
  if (ext == "spr") return "fuzz_sprite_bank";
  if (ext == "fnt") return "fuzz_bitmap_font";
  if (ext == "msh") return "fuzz_mesh";
  if (ext == "ogg" && size <= 12000) return "fuzz_ogg";
  if ((ext == "png" || ext == "bmp" || ext == "tga" || ext == "dds" || ext == "jpg") && size <= 16000)
    return "fuzz_texture";
  return "";
}

// Splits a pack into its entries (the pack layout: version byte, entry count, then per entry a
// length-prefixed name and a size, then the data in directory order).
int SeedPack(const fs::path& file, const std::string& prefix, const fs::path& corpus) {
  const Bytes b = ReadAll(file);
  if (b.size() < 5) return 0;
  const std::uint32_t count = Le32(b, 1);
  std::size_t at = 5;
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at >= b.size() || at + 1 + b[at] + 4 > b.size()) return 0;
    const std::string name(reinterpret_cast<const char*>(&b[at + 1]), b[at]);
    at += 1 + b[at];
    entries.emplace_back(name, Le32(b, at));
    at += 4;
  }
  int written = 0;
  const std::string pack = file.filename().string();
  for (const auto& [name, size] : entries) {
    if (at + size > b.size()) return written;
    const std::string target = TargetFor(pack, name, size);
    if (!target.empty()) {
      WriteSeed(corpus, target, prefix + pack + "-" + name, Bytes(b.begin() + at, b.begin() + at + size));
      ++written;
    }
    at += size;
  }
  if (b.size() <= 64000) WriteSeed(corpus, "fuzz_pack_file", prefix + pack, b);
  return written;
}

void SetWide(WCHAR* dst, const std::string& path) {
  const std::u16string w = FromUtf8(path);
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

// Lets each game write its user files into a scratch folder, then copies them as seeds.
void SeedUserFiles(const fs::path& corpus) {
  const fs::path scratch = corpus / ".userfiles";
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    SetEdition(*edition);
    const std::string tag = edition == &kBrakmereEdition ? "a" : "b";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    SetWide(g_userDataFolder, scratch.string() + "/");
    g_profiles.clear();
    for (const char16_t* name : {u"Ann", u"Bertil"}) {
      auto record = std::make_unique<ProfileRecord>();
      std::memset(record.get(), 0, sizeof(ProfileRecord));
      std::memcpy(record->name, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t));
      g_profiles.push_back(std::move(record));
    }
    g_currentProfile = 1;
    SaveUsers();
    for (int i = 0; i < SaveBlockSize(); ++i) g_saveBlock[i] = i % 7;
    SaveProgress();
    SaveSettings();
    SetDefaultHighScores();
    SaveHighScores();
    const std::pair<const char*, const char*> files[] = {{"users.dat", "fuzz_users"},
                                                         {"Bertil.sav", "fuzz_save"},
                                                         {"settings.dat", "fuzz_settings"},
                                                         {"hs.dat", "fuzz_high_scores"}};
    for (const auto& [file, target] : files)
      if (fs::exists(scratch / file)) WriteSeed(corpus, target, tag + "-" + file, ReadAll(scratch / file));
  }
  g_profiles.clear();
  g_currentProfile = -1;
  fs::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds <game folder> <corpus folder>\n");
    return 2;
  }
  const fs::path game = argv[1], corpus = argv[2];
  const std::string prefix = game.filename().string() + "-";
  int written = 0;
  for (const char* pack : {"media.sfp", "sounds.sfp", "levrect.sfp", "levhexa.sfp"})
    written += SeedPack(game / "Resources" / pack, prefix, corpus);
  if (fs::exists(game / "Resources" / "strings.sbs")) {
    WriteSeed(corpus, "fuzz_string_table", prefix + "strings.sbs",
              ReadAll(game / "Resources" / "strings.sbs"));
    ++written;
  }
  if (fs::exists(game / "Publishers" / "publishers.dat")) {
    WriteSeed(corpus, "fuzz_publishers", prefix + "publishers.dat",
              ReadAll(game / "Publishers" / "publishers.dat"));
    ++written;
  }
  // Names of the picture the publishers target keeps in its folder, and of one outside it.
  const std::string splashes = "a.bmp\r\nab\na.bmp\n..\\secret.bmp\n../secret.bmp\n";
  WriteSeed(corpus, "fuzz_publishers", "splashes", Bytes(splashes.begin(), splashes.end()));
  SeedUserFiles(corpus);
  std::printf("%d seeds from %s\n", written, game.string().c_str());
  return written > 0 ? 0 : 1;
}
