// A block of bytes that starts zeroed, for the samples of pictures and sounds. Blocks of 2 MiB and
// more are mapped for themselves: the kernel hands them over already zeroed (no pass to clear them),
// they go back to the system as soon as they are freed, and they start on a 2 MiB boundary and are
// marked for the kernel's huge pages where it offers them, so that filling a 4 MiB picture takes a
// couple of page faults instead of a thousand (each costs microseconds, more in a virtual machine).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ZeroedBlock {
 public:
  ZeroedBlock() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit ZeroedBlock(std::size_t size);
  ZeroedBlock(ZeroedBlock&& other) noexcept;
  ZeroedBlock& operator=(ZeroedBlock&& other) noexcept;
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;
  ~ZeroedBlock() { reset(); }

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Frees the block; the object is then empty.
  void reset();

  // From this size on, a block is mapped for itself.
  static constexpr std::size_t kMappedFrom = std::size_t{2} << 20;

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // the length of the mapping; 0 for a block from the heap
};

}  // namespace platform
