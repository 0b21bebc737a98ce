// contentbuilder --game brakmere|oltava --out <folder>
// Writes the game's placeholder content: <folder>/Resources (strings.sbs, media.sfp) and
// <folder>/Publishers (publishers.dat and the splash pictures). The output is the same bytes on
// every run.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/content.h"
#include "tools/font_gen.h"
#include "tools/level_gen.h"
#include "tools/sound_synth.h"

namespace {

namespace fs = std::filesystem;

// Returns true only when every byte reached the temporary file and the rename succeeded; the inner
// scope closes the stream before the rename, so the data is flushed when the file takes its final
// name.
bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // Written beside the target and renamed, so a reader never sees half a file.
  fs::path tmp = path;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, and the rename
  // replaces any file already at the target path.
  fs::rename(tmp, path, ec);
  return !ec;
}

int Usage() {
  std::fprintf(stderr, "usage: contentbuilder --game brakmere|oltava --out <folder>\n");
  // Exit code 2 marks a bad command line, apart from the 1 that Build returns when a step fails.
  return 2;
}

// A true gameB builds oltava. Steps run in order and stop at the first failure with 1, and files
// already written stay in place.
int Build(bool gameB, const fs::path& out) {
  std::error_code ec;
  const fs::path resources = out / "Resources";
  // This also creates the out folder itself; a folder that already exists is no error.
  fs::create_directories(resources, ec);
  if (ec) {
    std::fprintf(stderr, "contentbuilder: cannot create %s\n", resources.c_str());
    return 1;
  }

  // sounds.sfp: sound i is entry i.
  {
    content::PackWriter sounds;
    std::vector<std::vector<std::uint8_t>> oggs = BuildGameSounds(gameB);
    for (size_t i = 0; i < oggs.size(); ++i) {
      char name[32];
      // Entry 3, for example, is named "sound03.ogg"; an index above 99 prints three digits and
      // still fits the buffer.
      std::snprintf(name, sizeof name, "sound%02d.ogg", static_cast<int>(i));
      sounds.Place(static_cast<int>(i), name, std::move(oggs[i]));
    }
    std::vector<std::uint8_t> bytes;
    if (!sounds.Build(bytes) || !WriteFile(resources / "sounds.sfp", bytes)) {
      std::fprintf(stderr, "contentbuilder: sounds.sfp: %s\n", sounds.Error().c_str());
      return 1;
    }
  }

  // levrect.sfp and levhexa.sfp: level i is entry i.
  for (bool hex : {false, true}) {
    content::PackWriter levels;
    std::vector<std::vector<std::uint8_t>> records = content::BuildLevelRecords(hex, gameB);
    for (size_t i = 0; i < records.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "level%02d", static_cast<int>(i));
      levels.Place(static_cast<int>(i), name, std::move(records[i]));
    }
    std::vector<std::uint8_t> bytes;
    const char* file = hex ? "levhexa.sfp" : "levrect.sfp";
    if (!levels.Build(bytes) || !WriteFile(resources / file, bytes)) {
      std::fprintf(stderr, "contentbuilder: %s: %s\n", file, levels.Error().c_str());
      return 1;
    }
  }

  std::vector<std::uint8_t> strings;
  std::string error;
  std::vector<std::string> texts = gameB ? content::OltavaStrings() : content::BrakmereStrings();
  {
    // Holds one width list per font. The four widths come from BrakmereFontGlyphWidths and drive
    // the wrapping for both games.
    std::vector<int> widths[4];
    if (!content::BrakmereFontGlyphWidths(content::Alphabet(), widths, error)) {
      std::fprintf(stderr, "contentbuilder: fonts: %s\n", error.c_str());
      return 1;
    }
    // The wrapping rewrites texts in place, so strings.sbs is encoded from the wrapped lines.
    content::WrapTexts(texts, gameB ? content::OltavaWrapRules() : content::BrakmereWrapRules(), widths);
  }
  if (!content::BuildStringFile(texts, strings, error)) {
    std::fprintf(stderr, "contentbuilder: strings.sbs: %s\n", error.c_str());
    return 1;
  }
  if (!WriteFile(resources / "strings.sbs", strings)) {
    std::fprintf(stderr, "contentbuilder: cannot write strings.sbs\n");
    return 1;
  }

  content::PackWriter media;
  std::vector<std::uint8_t> mediaBytes;
  // Because of the short-circuit, media.Build runs only if the game's media builder succeeded.
  if (!(gameB ? content::BuildOltavaMedia(media) : content::BuildBrakmereMedia(media)) ||
      !media.Build(mediaBytes)) {
    std::fprintf(stderr, "contentbuilder: media.sfp: %s\n", media.Error().c_str());
    return 1;
  }
  if (!WriteFile(resources / "media.sfp", mediaBytes)) {
    std::fprintf(stderr, "contentbuilder: cannot write media.sfp\n");
    return 1;
  }

  if (!content::WritePublishers(out / "Publishers")) {
    std::fprintf(stderr, "contentbuilder: cannot write the Publishers folder\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game;
  fs::path out;
  for (int i = 1; i < argc; ++i) {
    // A flag given last with no value falls through to Usage; a repeated flag keeps its last
    // value.
    if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
      game = argv[++i];
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else {
      return Usage();
    }
  }
  if ((game != "brakmere" && game != "oltava") || out.empty()) return Usage();
  // Text support is set up before Build and closed after it whatever Build returns; a failed setup
  // exits with 1 and no message.
  if (!content::InitText()) return 1;
  int rc = Build(game == "oltava", out);
  content::CloseText();
  return rc;
}
