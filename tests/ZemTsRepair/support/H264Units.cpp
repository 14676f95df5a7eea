/*
 * Writes parameter sets and SEI messages field by field in the order of the H.264 syntax. Flags
 * written early decide which fields a parser expects later, so adding or dropping one shifts all
 * that follows. The finished bits get their start code, header byte and escaping from
 * NalWriter::Unit, for SEI messages by way of SeiUnit.
 */
#include "H264Units.h"

#include "NalWriter.h"

namespace {

void WriteHrd(NalWriter& w, std::uint32_t cpbCountMinus1) {
  w.Ue(cpbCountMinus1).Bits(0, 4).Bits(0, 4);
  // The bound is inclusive because the count is stored minus one: 0 writes one entry.
  for (std::uint32_t i = 0; i <= cpbCountMinus1; ++i) w.Ue(1000).Ue(1000).Flag(false);
  // The first three lengths are stored minus one, so 23 means 24-bit delays. The SEI functions
  // below write 24-bit delays and must change together with this.
  w.Bits(23, 5).Bits(23, 5).Bits(23, 5).Bits(24, 5);
}

// Clock time stamps per pic_struct value, 0 to 8.
constexpr std::uint32_t kNumClockTs[9] = {1, 1, 1, 2, 2, 3, 3, 2, 3};

std::vector<std::uint8_t> SeiUnit(std::uint32_t type, const NalWriter& payload) {
  NalWriter sei;
  // Type and size get one byte each, so both must stay below 255; 0xFF would announce another
  // byte. The payload must already be byte aligned.
  sei.Bits(type, 8).Bits(payload.Rbsp().size(), 8);
  for (std::uint8_t byte : payload.Rbsp()) sei.Bits(byte, 8);
  sei.Trailing();
  return sei.Unit(0x06);
}

}  // namespace

std::vector<std::uint8_t> MakeSps(const SpsFields& f) {
  NalWriter w;
  w.Bits(f.profile, 8).Bits(0, 8).Bits(f.level, 8).Ue(f.id);
  // Ends without the stop bit; unused bits of the last byte are 0.
  if (f.cut) return w.Unit(0x67);
  // Only the high profiles carry chroma format and bit depth; for others these fields must be
  // absent.
  if (f.profile == 100 || f.profile == 110 || f.profile == 122 || f.profile == 244 || f.profile == 44) {
    w.Ue(f.chromaFormat);
    if (f.chromaFormat == 3) w.Flag(false);
    w.Ue(f.bitDepthMinus8).Ue(f.bitDepthMinus8).Flag(false).Flag(false);
  }
  w.Ue(f.log2MaxFrameNumMinus4).Ue(f.pocType);
  if (f.pocType == 0) w.Ue(2);
  // Sizes are stored minus one, so they must be at least 1. The defaults of 10 by 8 macroblocks
  // give 160x128.
  w.Ue(f.maxRefFrames).Flag(false).Ue(f.widthMbs - 1).Ue(f.heightMbs - 1).Flag(true).Flag(true);
  if (f.cropBottom != 0) {
    w.Flag(true).Ue(0).Ue(0).Ue(0).Ue(f.cropBottom);
  } else {
    w.Flag(false);
  }
  w.Flag(f.vui);
  if (f.vui) {
    w.Flag(false).Flag(false).Flag(false).Flag(false);
    // One unit per tick at a time scale of 50 gives 25 frames a second, since a frame lasts two
    // ticks.
    w.Flag(true).Bits(1, 32).Bits(f.timeScale, 32).Flag(true);
    w.Flag(f.nalHrdCpbCountMinus1 >= 0);
    if (f.nalHrdCpbCountMinus1 >= 0) WriteHrd(w, static_cast<std::uint32_t>(f.nalHrdCpbCountMinus1));
    w.Flag(false);
    // The low-delay flag exists only when an HRD was written.
    if (f.nalHrdCpbCountMinus1 >= 0) w.Flag(false);
    w.Flag(f.picStruct);
    w.Flag(true).Flag(true).Ue(2).Ue(1).Ue(16).Ue(16).Ue(0).Ue(f.maxDecFrameBuffering);
  }
  w.Trailing();
  return w.Unit(0x67);
}

std::vector<std::uint8_t> MakePps(const PpsFields& f) {
  NalWriter w;
  w.Ue(f.id).Ue(f.spsId).Flag(false).Flag(false).Ue(f.sliceGroupsMinus1);
  if (f.sliceGroupsMinus1 > 0) {
    w.Ue(f.sliceGroupMapType);
    if (f.sliceGroupMapType == 0) {
      for (std::uint32_t i = 0; i <= f.sliceGroupsMinus1; ++i) w.Ue(3);
    }
  }
  w.Ue(f.refIdxL0Minus1).Ue(0).Flag(false).Bits(0, 2).Se(0).Se(0).Se(0).Flag(true).Flag(false).Flag(false);
  w.Trailing();
  return w.Unit(0x68);
}

std::vector<std::uint8_t> MakePicTimingSei(std::uint32_t picStruct, bool cpbDelays) {
  NalWriter payload;
  if (cpbDelays) payload.Bits(0, 24).Bits(2, 24);
  payload.Bits(picStruct, 4);
  // Values of 9 and up lie outside the table and get one flag. For picStruct 3 the bits are 0011
  // and 00, padded to 0x30.
  for (std::uint32_t i = 0; i < (picStruct < 9 ? kNumClockTs[picStruct] : 1); ++i) payload.Flag(false);
  payload.AlignZero();
  return SeiUnit(1, payload);
}

// cpbCount must equal the set's cpb count, its nalHrdCpbCountMinus1 plus one, for a parser to read
// it in step.
std::vector<std::uint8_t> MakeBufferingPeriodSei(std::uint32_t spsId, std::uint32_t cpbCount) {
  NalWriter payload;
  payload.Ue(spsId);
  for (std::uint32_t i = 0; i < cpbCount; ++i) payload.Bits(9000, 24).Bits(0, 24);
  payload.AlignZero();
  return SeiUnit(0, payload);
}
