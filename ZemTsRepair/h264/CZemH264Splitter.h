#pragma once
// Reads the parameter sets and SEI messages of H.264 byte-stream buffers;
// slice data is never decoded. The parameter sets stay across buffers, so
// a buffer is understood with sets sent in earlier ones. One thread at a
// time.

#include <cstdint>
#include <span>
#include <vector>

#include "ZemTsRepair/h264/H264Array.h"
#include "ZemTsRepair/h264/H264Bitstream.h"
#include "ZemTsRepair/h264/H264HeapObjects.h"
#include "ZemTsRepair/h264/H264ParamSets.h"
#include "common/media/MediaData.h"

class CZemH264Splitter {
 public:
  CZemH264Splitter();
  CZemH264Splitter(const CZemH264Splitter&) = delete;
  CZemH264Splitter& operator=(const CZemH264Splitter&) = delete;

  // Handles every NAL unit of the buffer and appends its SEI messages to
  // the list. Throws UMC::h264_exception for syntax the parse cannot go on
  // after, std::bad_alloc when memory runs out.
  void Parse(const std::uint8_t* data, std::uint64_t length);
  // The same with the offsets of every 00 00 01 in the buffer, ascending,
  // found already.
  void Parse(const std::uint8_t* data, std::uint64_t length, std::span<const std::uint32_t> startCodes);

  const std::vector<UMC::H264SEIPayLoad>& SeiMessages() const { return sei_; }
  void ClearSeiMessages() { sei_.clear(); }

  // The seq_parameter_set_id of the last stored picture parameter set; -1
  // before the first.
  std::int32_t ActiveSeqParamSetId() const { return activeSps_; }
  const UMC::H264Array<UMC::H264SeqParamSet>& SeqParamSets() const { return sps_; }
  const UMC::H264Array<UMC::H264SeqParamSetExtension>& SeqParamSetExtensions() const { return spsExtensions_; }
  const UMC::H264Array<UMC::H264PicParamSet>& PicParamSets() const { return pps_; }

 private:
  void ParseUnits(const std::uint8_t* data, std::uint64_t length, const std::span<const std::uint32_t>* startCodes);
  void HandleUnit(std::span<const std::uint8_t> unit);
  void HandleSequenceParamSet();
  void HandlePictureParamSet();
  void HandleSei();

  UMC::MediaData input_;
  UMC::H264Bitstream bitstream_;
  UMC::H264_Heap_Objects heap_;
  UMC::H264Array<UMC::H264SeqParamSet> sps_;
  UMC::H264Array<UMC::H264SeqParamSetExtension> spsExtensions_;
  UMC::H264Array<UMC::H264PicParamSet> pps_;
  std::vector<UMC::H264SEIPayLoad> sei_;
  std::int32_t activeSps_ = -1;
};
