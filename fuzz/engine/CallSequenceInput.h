#pragma once

// The bytes of a fuzzed call sequence, read in order; past their end every
// byte reads as 0, so that any input is a whole sequence.

#include <cstddef>
#include <cstdint>

class CallSequenceInput {
 public:
  CallSequenceInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return position_ >= size_; }
  std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  std::uint16_t Word() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }
  std::size_t Left() const { return position_ < size_ ? size_ - position_ : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};
