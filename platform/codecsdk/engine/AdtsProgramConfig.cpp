#include "platform/codecsdk/engine/AdtsProgramConfig.h"

namespace platform::codecsdk {
namespace {

constexpr std::uint32_t kProgramConfigElementId = 5;

class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), bits_(size * 8) {}
  // 0 past the end, which Overrun then tells.
  std::uint32_t Read(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      value <<= 1;
      if (position_ < bits_) value |= (data_[position_ / 8] >> (7 - position_ % 8)) & 1u;
      ++position_;
    }
    return value;
  }
  void Align() { position_ = (position_ + 7) / 8 * 8; }
  bool Overrun() const { return position_ > bits_; }

 private:
  const std::uint8_t* data_;
  std::size_t bits_;
  std::size_t position_ = 0;
};

class BitWriter {
 public:
  void Write(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (position_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | ((value >> i) & 1u) << (7 - position_ % 8));
      ++position_;
    }
  }
  void Align() { position_ = bytes_.size() * 8; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

std::uint32_t Copy(BitReader& in, BitWriter& out, int count) {
  const std::uint32_t value = in.Read(count);
  out.Write(value, count);
  return value;
}

}  // namespace

std::vector<std::uint8_t> AdtsProgramConfig(const std::uint8_t* config, std::size_t size) {
  BitReader in(config, size);
  std::uint32_t objectType = in.Read(5);
  if (objectType == 31) objectType = 32 + in.Read(6);
  if (in.Read(4) == 15) in.Read(24);
  if (in.Read(4) != 0) return {};
  // GASpecificConfig of the AAC object types ADTS can carry: frame length
  // flag, core coder delay, extension flag.
  if (objectType < 1 || objectType > 4) return {};
  in.Read(1);
  if (in.Read(1) != 0) in.Read(14);
  in.Read(1);
  BitWriter out;
  out.Write(kProgramConfigElementId, 3);
  Copy(in, out, 4 + 2 + 4);  // element instance tag, object type, sampling frequency index
  const std::uint32_t front = Copy(in, out, 4);
  const std::uint32_t side = Copy(in, out, 4);
  const std::uint32_t back = Copy(in, out, 4);
  const std::uint32_t lfe = Copy(in, out, 2);
  const std::uint32_t data = Copy(in, out, 3);
  const std::uint32_t coupling = Copy(in, out, 4);
  if (Copy(in, out, 1) != 0) Copy(in, out, 4);  // mono mixdown
  if (Copy(in, out, 1) != 0) Copy(in, out, 4);  // stereo mixdown
  if (Copy(in, out, 1) != 0) Copy(in, out, 3);  // matrix mixdown
  for (std::uint32_t i = 0; i < front + side + back; ++i) Copy(in, out, 5);
  for (std::uint32_t i = 0; i < lfe + data; ++i) Copy(in, out, 4);
  for (std::uint32_t i = 0; i < coupling; ++i) Copy(in, out, 5);
  // Each side aligns from its own start: the configuration's bits before
  // the element do not count in the raw data block.
  in.Align();
  out.Align();
  const std::uint32_t comment = Copy(in, out, 8);
  for (std::uint32_t i = 0; i < comment; ++i) Copy(in, out, 8);
  if (in.Overrun()) return {};
  return out.Take();
}

}  // namespace platform::codecsdk
