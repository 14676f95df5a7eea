/*
 * Builds H.264 and HEVC sequence parameter sets bit by bit. Each builder chains calls on one
 * BitWriter in the order of the syntax and ends with Finish, which gives the bare unit from its
 * header on; InStream turns such a unit into a piece of an Annex-B stream. Fields have no markers
 * between them, so one wrong width or missing flag shifts everything after it.
 */
#include "HandBuiltParameterSets.h"

#include <algorithm>
#include <cstdint>

namespace {

// Writes syntax elements most significant bit first, for sequence parameter
// sets that use the parts of the syntax the encoders at hand leave out.
class BitWriter {
 public:
  BitWriter& Bits(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1);
    return *this;
  }
  // Exp-Golomb code: value + 1 in binary after as many zeros as it has bits below the top one. 4
  // becomes 5, binary 101, written 00101. The 64-bit sum keeps the largest value from wrapping to
  // 0.
  BitWriter& Ue(std::uint32_t value) {
    const std::uint64_t code = std::uint64_t{value} + 1;
    int length = 0;
    while ((code >> length) > 1) ++length;
    Bits(0, length);
    return Bits(code, length + 1);
  }
  // Maps 0, 1, -1, 2, -2 to 0, 1, 2, 3, 4.
  BitWriter& Se(std::int32_t value) {
    return Ue(value > 0 ? static_cast<std::uint32_t>(2 * value - 1) : static_cast<std::uint32_t>(-2 * value));
  }
  // rbsp_stop_one_bit and alignment.
  Bytes Finish() {
    Bit(1);
    while (used_ != 0) Bit(0);
    return bytes_;
  }

 private:
  void Bit(std::uint64_t bit) {
    // used_ is 0 when there is no byte yet or the last one is full.
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | bit << (7 - used_));
    used_ = (used_ + 1) % 8;
  }
  Bytes bytes_;
  int used_ = 0;
};

}  // namespace

Bytes InStream(const Bytes& unit) {
  Bytes stream = {0, 0, 0, 1};
  int zeros = 0;
  for (const std::uint8_t byte : unit) {
    // Two zeros followed by a byte of 3 or less could pass for a start code, so 0 0 1 becomes 0 0
    // 3 1.
    if (zeros >= 2 && byte <= 3) {
      stream.push_back(3);
      zeros = 0;
    }
    stream.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return stream;
}

Bytes H264HighFourFourFour() {
  BitWriter w;
  w.Bits(0x67, 8).Bits(244, 8).Bits(0, 8).Bits(40, 8);
  w.Ue(0).Ue(3).Bits(0, 1).Ue(4).Ue(4).Bits(0, 1);
  w.Bits(1, 1);  // seq_scaling_matrix_present_flag
  for (int list = 0; list < 12; ++list) {
    const bool present = list == 0 || list == 6 || list == 9;
    w.Bits(present, 1);
    if (!present) continue;
    if (list == 0) {
      w.Se(-8);  // next scale 0: the default list, one delta only
    } else {
      // Lists 6 and 9 are 8 x 8; 64 steps of 1 from the starting 8 give 9 to 72, never the 0 that
      // ends a list early.
      for (int j = 0; j < 64; ++j) w.Se(1);
    }
  }
  w.Ue(0).Ue(1).Bits(0, 1).Se(-2).Se(3).Ue(2).Se(1).Se(-1);
  // 90 macroblocks give a width of 1440, and 34 map units of field pairs a height of 1088.
  // Cropping then leaves 1438 x 1080.
  w.Ue(4).Bits(0, 1).Ue(89).Ue(33).Bits(0, 1).Bits(1, 1).Bits(1, 1);
  w.Bits(1, 1).Ue(0).Ue(2).Ue(0).Ue(4);
  w.Bits(1, 1);              // vui_parameters_present_flag
  w.Bits(1, 1).Bits(14, 8);  // aspect ratio 4:3 samples
  w.Bits(0, 1);              // overscan_info_present_flag
  w.Bits(1, 1)
      .Bits(5, 3)
      .Bits(0, 1)
      .Bits(1, 1)  // video signal type
      .Bits(1, 8)
      .Bits(14, 8)
      .Bits(1, 8);
  return w.Finish();
}

Bytes HevcWithEverySkippedPart() {
  BitWriter w;
  w.Bits(0x4201, 16);
  w.Bits(0, 4).Bits(2, 3).Bits(1, 1);
  w.Bits(0, 2).Bits(0, 1).Bits(4, 5).Bits(0x08000000, 32).Bits(0b1001, 4).Bits(0, 43).Bits(0, 1).Bits(123, 8);
  w.Bits(1, 1).Bits(1, 1).Bits(0, 1).Bits(1, 1);  // sub-layer 0: profile and level; 1: level
  for (int i = 2; i < 8; ++i) w.Bits(0, 2);
  w.Bits(0x5555555555ULL, 40).Bits(0xAAAAAAAAAAAAULL, 48).Bits(90, 8);  // sub-layer 0
  w.Bits(60, 8);                                                        // sub-layer 1
  w.Ue(0).Ue(3).Bits(0, 1).Ue(320).Ue(240);
  w.Bits(1, 1).Ue(0).Ue(2).Ue(0).Ue(4);
  w.Ue(2).Ue(2).Ue(4);
  w.Bits(1, 1);
  for (int i = 0; i < 3; ++i) w.Ue(4).Ue(2).Ue(0);
  w.Ue(0).Ue(3).Ue(0).Ue(3).Ue(1).Ue(1);
  w.Bits(1, 1).Bits(1, 1);  // scaling lists enabled and present
  for (int size = 0; size < 4; ++size) {
    // The largest size has only matrices 0 and 3, hence the step of 3.
    for (int matrix = 0; matrix < 6; matrix += size == 3 ? 3 : 1) {
      const bool explicitList = (size + matrix) % 2 == 0;
      w.Bits(explicitList, 1);
      if (!explicitList) {
        w.Ue(0);
        continue;
      }
      if (size > 1) w.Se(-3);
      for (int i = 0; i < std::min(64, 1 << (4 + (size << 1))); ++i) w.Se(i % 3 - 1);
    }
  }
  w.Bits(1, 1).Bits(1, 1).Bits(1, 1).Bits(7, 4).Bits(7, 4).Ue(0).Ue(1).Bits(0, 1);  // amp, sao, pcm
  w.Ue(3);
  w.Ue(2).Ue(1).Ue(0).Bits(1, 1).Ue(1).Bits(1, 1).Ue(0).Bits(0, 1);  // set 0: three pictures
  // Predicted from set 0, so it needs four entries, one more than that set's three pictures. A
  // first bit of 0 is followed by a second bit.
  w.Bits(1, 1).Bits(0, 1).Ue(0).Bits(1, 1).Bits(0, 1).Bits(1, 1).Bits(0, 1).Bits(0, 1).Bits(1, 1);  // set 1: three
  w.Bits(1, 1).Bits(1, 1).Ue(1).Bits(1, 1).Bits(1, 1).Bits(0, 1).Bits(1, 1).Bits(0, 1).Bits(0, 1);  // set 2
  // The 8-bit values match the picture order count length of 4 + 4 bits written earlier.
  w.Bits(1, 1).Ue(2).Bits(17, 8).Bits(1, 1).Bits(200, 8).Bits(0, 1);  // two long-term pictures
  w.Bits(1, 1).Bits(1, 1);
  w.Bits(1, 1);                                       // vui_parameters_present_flag
  w.Bits(1, 1).Bits(255, 8).Bits(4, 16).Bits(3, 16);  // sar 4:3
  w.Bits(1, 1).Bits(0, 1);                            // overscan
  w.Bits(1, 1).Bits(5, 3).Bits(1, 1).Bits(1, 1).Bits(9, 8).Bits(18, 8).Bits(9, 8);
  return w.Finish();
}

Bytes H264Plain(int profileIdc, int chromaFormatIdc, int bitDepthLumaMinus8) {
  BitWriter w;
  w.Bits(0x67, 8).Bits(static_cast<std::uint64_t>(profileIdc), 8).Bits(0, 8).Bits(30, 8).Ue(0);
  // Only these profiles carry chroma format and bit depth; for others both arguments are ignored.
  if (profileIdc == 100 || profileIdc == 110 || profileIdc == 122 || profileIdc == 244) {
    w.Ue(static_cast<std::uint32_t>(chromaFormatIdc));
    if (chromaFormatIdc == 3) w.Bits(0, 1);
    w.Ue(static_cast<std::uint32_t>(bitDepthLumaMinus8)).Ue(0).Bits(0, 1).Bits(0, 1);
  }
  // 20 x 15 macroblocks, 320 x 240, without cropping.
  w.Ue(0).Ue(0).Ue(2).Ue(1).Bits(0, 1).Ue(19).Ue(14).Bits(1, 1).Bits(1, 1).Bits(0, 1);
  w.Bits(0, 1);  // vui_parameters_present_flag
  return w.Finish();
}
