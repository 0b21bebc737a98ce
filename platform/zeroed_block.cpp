#include "platform/zeroed_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace platform {

ZeroedBlock::ZeroedBlock(std::size_t size) {
  if (size == 0) return;
  if (size < kMappedFrom) {
    // calloc leaves memory the heap has just taken from the system as it is (already zero).
    data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (!data_) throw std::bad_alloc();
    size_ = size;
    return;
  }
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t length = (size + page - 1) / page * page;
  if (length < size || length > SIZE_MAX - kMappedFrom) throw std::bad_alloc();
  // Map a boundary's worth more than needed and give back what lies before the first 2 MiB
  // boundary and after the block.
  void* raw = mmap(nullptr, length + kMappedFrom, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kMappedFrom - 1) & ~(std::uintptr_t{kMappedFrom} - 1);
  const std::size_t head = aligned - start;
  const std::size_t tail = kMappedFrom - head;
  if (head) munmap(raw, head);
  if (tail) munmap(reinterpret_cast<void*>(aligned + length), tail);
  data_ = reinterpret_cast<std::uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(data_, length, MADV_HUGEPAGE);  // a hint only: without huge pages the block still works
#endif
  size_ = size;
  mapped_ = length;
}

ZeroedBlock::ZeroedBlock(ZeroedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ZeroedBlock& ZeroedBlock::operator=(ZeroedBlock&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void ZeroedBlock::reset() {
  if (mapped_) {
    munmap(data_, mapped_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace platform
