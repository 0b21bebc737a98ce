// Assembles a resource pack: entries placed at fixed indices (the ones the game asks for by number)
// and free entries (pictures that sprite sets find by name), which fill the unused indices first.
// Names must be usable for the game's name lookup, which returns the first entry, in directory
// order, whose stored name is a prefix of the asked name: so names are checked to be non-empty,
// unique and prefix-free.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/formats/pack_format.h"

namespace content {

class PackWriter {
 public:
  // Puts an entry at a fixed index. False when the index is taken or negative.
  bool Place(int index, std::string name, std::vector<std::uint8_t> data) {
    if (index < 0 || fixed_.count(index)) return Fail("index " + std::to_string(index) + " placed twice");
    fixed_[index] = {std::move(name), std::move(data)};
    return true;
  }

  // Adds an entry at any free index.
  void Add(std::string name, std::vector<std::uint8_t> data) {
    free_.push_back({std::move(name), std::move(data)});
  }

  bool Has(int index) const { return fixed_.count(index) != 0; }

  // Lays the entries out: fixed entries at their indices, free entries into the gaps in the order
  // they were added, the rest after the last fixed index. Fails on a gap that nothing fills, an empty
  // entry, or a name that is empty, too long, repeated or a prefix of another name.
  bool Build(std::vector<std::uint8_t>& out) {
    std::vector<formats::PackSourceEntry> entries;
    int last = fixed_.empty() ? -1 : fixed_.rbegin()->first;
    size_t nextFree = 0;
    for (int i = 0; i <= last; ++i) {
      auto it = fixed_.find(i);
      if (it != fixed_.end()) {
        entries.push_back(it->second);
      } else if (nextFree < free_.size()) {
        entries.push_back(free_[nextFree++]);
      } else {
        return Fail("index " + std::to_string(i) + " has no entry");
      }
    }
    while (nextFree < free_.size()) entries.push_back(free_[nextFree++]);

    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& n = entries[i].name;
      if (n.empty() || n.size() > formats::kPackMaxNameLength)
        return Fail("bad name at index " + std::to_string(i));
      if (entries[i].data.empty()) return Fail("empty entry " + n);
    }
    if (!NamesArePrefixFree(entries)) return false;
    return formats::BuildPack(entries, out) || Fail("pack layout failed");
  }

  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  bool NamesArePrefixFree(const std::vector<formats::PackSourceEntry>& entries) {
    std::map<std::string, size_t> sorted;
    for (size_t i = 0; i < entries.size(); ++i)
      if (!sorted.emplace(entries[i].name, i).second) return Fail("name used twice: " + entries[i].name);
    // In sorted order a name that is a prefix of others sits directly before one of them.
    const std::string* prev = nullptr;
    for (const auto& [name, index] : sorted) {
      if (prev && name.compare(0, prev->size(), *prev) == 0)
        return Fail("name " + *prev + " is a prefix of " + name);
      prev = &name;
    }
    return true;
  }

  std::map<int, formats::PackSourceEntry> fixed_;
  std::vector<formats::PackSourceEntry> free_;
  std::string error_;
};

}  // namespace content
