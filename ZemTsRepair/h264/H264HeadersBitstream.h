#pragma once
// The header syntax of H.264 (sequence and picture parameter sets, the
// sequence parameter set extension, SEI messages) over the bit reader,
// with the limits the repair enforces. The parsers answer UMC_OK or
// UMC_ERR_INVALID_STREAM (a unit cut short included); the picture parameter
// set's ids, a buffering period with too many CPB entries and an SEI size
// past the unit throw h264_exception, which ends the whole parse.

#include "ZemTsRepair/h264/H264Array.h"
#include "ZemTsRepair/h264/H264BaseBitstream.h"
#include "ZemTsRepair/h264/H264ParamSets.h"
#include "common/media/UmcStatus.h"

namespace UMC {

class H264HeadersBitstream : public H264BaseBitstream {
 public:
  using H264BaseBitstream::H264BaseBitstream;

  Status GetSequenceParamSet(H264SeqParamSet& sps);
  Status GetSequenceParamSetExtension(H264SeqParamSetExtension& extension);
  // The two ids; throws when either is out of range.
  void GetPictureParamSetPart1(H264PicParamSet& pps);
  // The rest, which needs the referenced sequence parameter set.
  Status GetPictureParamSetPart2(H264PicParamSet& pps, const H264SeqParamSet& sps);
  // One SEI message: its type and size, then its payload. The result is the
  // id of the sequence parameter set the payload used or a negative error;
  // either way the reader stands after the payload.
  Status GetSEIMessage(const H264Array<H264SeqParamSet>& sets, std::int32_t activeSpsId, H264SEIPayLoad& message);

 private:
  Status ParseSequenceParamSet(H264SeqParamSet& sps);
  Status ParseVui(H264VuiParams& vui);
  Status ParseHrd(H264HrdParams& hrd);
  void ParseScalingLists(H264ScalingLists& lists, std::uint32_t count);
  Status ParsePictureParamSetRest(H264PicParamSet& pps, const H264SeqParamSet& sps);
  Status ParseBufferingPeriod(const H264Array<H264SeqParamSet>& sets, H264SEIPayLoad& message);
  Status ParsePicTiming(const H264SeqParamSet& sps, H264SEIPayLoad& message);
  std::uint32_t GetPayloadNumber();
};

}  // namespace UMC
