/*
 * Collects parameter sets and SEI messages from H.264 buffers. ParseUnits cuts a buffer into NAL
 * units, and HandleUnit loads the wanted ones into bitstream_ and passes them to the handler for
 * their type. What is stored decides what can be read later: a picture parameter set needs its
 * sequence parameter set, and SEI messages are read only once a picture parameter set has been
 * stored.
 */
#include "ZemTsRepair/h264/CZemH264Splitter.h"

#include "ZemTsRepair/h264/AnnexBScanner.h"
#include "ZemTsRepair/h264/H264Exception.h"
#include "platform/win/DebugOutput.h"

namespace {

enum NalUnitType : std::int32_t {
  kSei = 6,
  kSequenceParamSet = 7,
  kPictureParamSet = 8,
  kSequenceParamSetExtension = 13,
};

}  // namespace

// The arrays take heap_, which is declared before them and so is built first and destroyed last.
CZemH264Splitter::CZemH264Splitter() : sps_(heap_), spsExtensions_(heap_), pps_(heap_) {}

void CZemH264Splitter::Parse(const std::uint8_t* data, std::uint64_t length) { ParseUnits(data, length, nullptr); }

void CZemH264Splitter::Parse(const std::uint8_t* data, std::uint64_t length,
                             std::span<const std::uint32_t> startCodes) {
  ParseUnits(data, length, &startCodes);
}

// A null startCodes means that the scanner searches by itself. A list that is empty is different:
// it says there are no start codes, and no unit is found.
void CZemH264Splitter::ParseUnits(const std::uint8_t* data, std::uint64_t length,
                                  const std::span<const std::uint32_t>* startCodes) {
  if (data == nullptr || length == 0) return;
  // The record only points at the caller's bytes.
  if (input_.AttachBuffer(const_cast<std::uint8_t*>(data), length) != UMC::UMC_OK ||
      input_.SetDataSize(length) != UMC::UMC_OK) {
    throw UMC::h264_exception(UMC::UMC_ERR_FAILED);
  }
  const std::span<const std::uint8_t> stream(input_.DataStart(), input_.DataSize());
  UMC::AnnexBScanner scanner =
      startCodes != nullptr ? UMC::AnnexBScanner(stream, *startCodes) : UMC::AnnexBScanner(stream);
  std::span<const std::uint8_t> unit;
  while (scanner.Next(unit)) HandleUnit(unit);
  input_.AttachBuffer(nullptr, 0);
}

void CZemH264Splitter::HandleUnit(std::span<const std::uint8_t> unit) {
  if (unit.empty()) return;
  switch (unit[0] & 0x1F) {
    case kSei:
      // Without an active sequence parameter set the messages are skipped, not kept for later.
      if (activeSps_ >= 0) {
        bitstream_.Load(unit);
        HandleSei();
      }
      break;
    case kSequenceParamSet:
      bitstream_.Load(unit);
      HandleSequenceParamSet();
      break;
    case kPictureParamSet:
      bitstream_.Load(unit);
      HandlePictureParamSet();
      break;
    case kSequenceParamSetExtension: {
      bitstream_.Load(unit);
      UMC::H264SeqParamSetExtension extension;
      if (bitstream_.GetSequenceParamSetExtension(extension) == UMC::UMC_OK) {
        spsExtensions_.Store(extension.seq_parameter_set_id, extension);
      }
      break;
    }
    default:
      break;
  }
}

void CZemH264Splitter::HandleSequenceParamSet() {
  UMC::H264SeqParamSet sps;
  // A set that cannot be read is dropped, and one stored earlier under the same id stays.
  if (bitstream_.GetSequenceParamSet(sps) != UMC::UMC_OK) {
    platform::WriteDebugOutput(L"Failed GetSps\n");
    return;
  }
  // A stream without timing is taken as 30 ticks a second.
  if (sps.vui.num_units_in_tick == 0 || sps.vui.time_scale == 0) {
    // Both values are replaced even when just one is zero: 1001 and 0 become 1 and 30.
    sps.vui.num_units_in_tick = 1;
    sps.vui.time_scale = 30;
  }
  sps_.Store(sps.seq_parameter_set_id, sps);
}

void CZemH264Splitter::HandlePictureParamSet() {
  UMC::H264PicParamSet pps;
  // The first part yields the id of the sequence parameter set, which the second part needs in
  // order to be read.
  bitstream_.GetPictureParamSetPart1(pps);
  const UMC::H264SeqParamSet* sps = sps_.Find(pps.seq_parameter_set_id);
  if (sps == nullptr) {
    platform::DebugOutput(L"%x %d sps not found\n", static_cast<unsigned>(0),
                          static_cast<int>(pps.seq_parameter_set_id));
    return;
  }
  if (bitstream_.GetPictureParamSetPart2(pps, *sps) != UMC::UMC_OK) return;
  pps_.Store(pps.pic_parameter_set_id, pps);
  // Set only after the store, so a picture parameter set that was dropped leaves the active id
  // alone.
  activeSps_ = static_cast<std::int32_t>(pps.seq_parameter_set_id);
}

void CZemH264Splitter::HandleSei() {
  while (bitstream_.MoreRbspData()) {
    UMC::H264SEIPayLoad message;
    // A negative result ends this unit, but the messages read before it stay in the list, which
    // grows until ClearSeiMessages.
    if (bitstream_.GetSEIMessage(sps_, activeSps_, message) < 0) return;
    sei_.push_back(message);
  }
}
