// Little-endian byte cursors shared by the resource readers and the content builder.
// ByteReader never reads past its buffer: every read reports whether the bytes were there.
// ByteWriter appends to a growing buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Width in bytes of a variable-format field: 1 when the selector is only in byteMask, 2 when
// only in wordMask, 4 when in both, 0 when in neither (an invalid field).
constexpr int VariableFieldWidth(std::uint16_t wordMask, std::uint16_t byteMask, std::uint16_t selector) {
  const bool inWord = (wordMask & selector) != 0;
  const bool inByte = (byteMask & selector) != 0;
  if (inWord && inByte) return 4;
  if (inWord) return 2;
  if (inByte) return 1;
  return 0;
}

// Value that a variable-format read yields for a selector present in neither mask.
inline constexpr std::int32_t kInvalidVariableField = 666;

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ >= size_; }

  bool U8(std::uint8_t& out) {
    if (Remaining() < 1) return false;
    out = data_[pos_++];
    return true;
  }
  bool U16(std::uint16_t& out) {
    if (Remaining() < 2) return false;
    out = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool U32(std::uint32_t& out) {
    if (Remaining() < 4) return false;
    out = static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
          (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
          (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return true;
  }
  // Copies n bytes out; fails (moving nothing) when fewer remain.
  bool Bytes(void* out, std::size_t n) {
    if (Remaining() < n) return false;
    for (std::size_t i = 0; i < n; ++i) static_cast<std::uint8_t*>(out)[i] = data_[pos_ + i];
    pos_ += n;
    return true;
  }
  bool Skip(std::size_t n) {
    if (Remaining() < n) return false;
    pos_ += n;
    return true;
  }

  // Reads a 1-, 2- or 4-byte field chosen by the masks (see VariableFieldWidth); 1- and 2-byte
  // fields are sign-extended when isSigned, else zero-extended. A selector in neither mask reads
  // nothing, sets invalid and yields kInvalidVariableField (still a successful read).
  bool Variable(std::uint16_t wordMask, std::uint16_t byteMask, std::uint16_t selector, bool isSigned,
                std::int32_t& out, bool* invalid = nullptr) {
    if (invalid) *invalid = false;
    switch (VariableFieldWidth(wordMask, byteMask, selector)) {
      case 1: {
        std::uint8_t b;
        if (!U8(b)) return false;
        out =
            isSigned ? static_cast<std::int32_t>(static_cast<std::int8_t>(b)) : static_cast<std::int32_t>(b);
        return true;
      }
      case 2: {
        std::uint16_t w;
        if (!U16(w)) return false;
        out =
            isSigned ? static_cast<std::int32_t>(static_cast<std::int16_t>(w)) : static_cast<std::int32_t>(w);
        return true;
      }
      case 4: {
        std::uint32_t d;
        if (!U32(d)) return false;
        out = static_cast<std::int32_t>(d);
        return true;
      }
      default:
        if (invalid) *invalid = true;
        out = kInvalidVariableField;
        return true;
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

class ByteWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  }
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  void Bytes(std::string_view s) { Bytes(s.data(), s.size()); }

  // Writes a variable-format field with the width the masks give the selector. Fails (writing
  // nothing) when the selector is in neither mask or the value does not fit that width
  // (signed fields as signed, unsigned ones as unsigned; 4-byte fields take any value).
  bool Variable(std::uint16_t wordMask, std::uint16_t byteMask, std::uint16_t selector, bool isSigned,
                std::int64_t value) {
    switch (VariableFieldWidth(wordMask, byteMask, selector)) {
      case 1:
        if (isSigned ? (value < -128 || value > 127) : (value < 0 || value > 0xFF)) return false;
        U8(static_cast<std::uint8_t>(value & 0xFF));
        return true;
      case 2:
        if (isSigned ? (value < -32768 || value > 32767) : (value < 0 || value > 0xFFFF)) return false;
        U16(static_cast<std::uint16_t>(value & 0xFFFF));
        return true;
      case 4:
        if (value < INT32_MIN || value > static_cast<std::int64_t>(UINT32_MAX)) return false;
        U32(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
        return true;
      default:
        return false;
    }
  }

  const std::vector<std::uint8_t>& Data() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace formats
