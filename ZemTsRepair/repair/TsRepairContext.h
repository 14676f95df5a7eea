#pragma once
// One repair context: the packet size, the kind of each PID, the video
// data of the current PES packet and the H.264 splitter that classifies
// it. A video PES packet that holds one field alone takes in the next PES
// packet: that packet's header becomes adaptation-field stuffing, so both
// fields of the frame travel in one PES packet. One thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZemTsRepair.h"
#include "ZemTsRepair/h264/CZemH264Splitter.h"
#include "ZemTsRepair/repair/PesGathering.h"

struct TsRepairLimits {
  std::size_t initialGathering = 102400;
  std::size_t gatheringLimit = 104857600;
};

class TsRepairContext {
 public:
  TsRepairContext(const tagZemTsRepairParam& param, TsRepairLimits limits = {});

  // Repairs the packets in place. 0; E_FAIL for a length of no whole
  // packets of the current size or of 192 bytes (nothing changed), a lost sync byte (the packets before it
  // stay repaired), an adaptation field or PES header past its packet, or
  // video data past the gathering limit. Throws UMC::h264_exception or
  // std::bad_alloc when the analysis fails; the gathered data is dropped
  // then, so the context stays usable.
  std::int32_t Repair(std::uint8_t* data, std::uint32_t length);
  // Classifies one elementary-stream buffer into info (the context's own
  // record when null), then drops the gathered data and the context's
  // record. Throws as Repair does.
  std::int32_t ParseVideoEsData(const std::uint8_t* data, std::uint32_t length, tagZemTsRepairFrameInfo* info);

  // The callback of every put, with the buffer as repaired.
  void Report(std::uint8_t* data, std::uint32_t length) const;

  std::size_t PacketSize() const { return packetSize_; }
  std::size_t GatheredSize() const { return gathered_.Size(); }
  std::size_t GatheringCapacity() const { return gathered_.Capacity(); }

 private:
  enum class StreamKind : std::uint8_t { Unknown, Video, Audio };

  // startCodes: the offsets of every 00 00 01 in data, ascending; null
  // when they are not known.
  std::int32_t Analyse(const std::uint8_t* data, std::size_t length, const std::vector<std::uint32_t>* startCodes,
                       tagZemTsRepairFrameInfo& info);
  void Forget();
  // E_FAIL for a packet this context cannot read, else 0.
  std::int32_t RepairPacket(std::uint8_t* packet);
  std::int32_t RepairVideoPacket(std::uint8_t* packet, std::size_t payloadStart);
  // Turns bytes from `from` to `to` (the PES header) into adaptation-field
  // stuffing.
  static void Fold(std::uint8_t* packet, std::size_t from, std::size_t to);

  ZemTsRepairOutputCallback callback_;
  void* callbackContext_;
  std::uint32_t options_;
  std::size_t packetSize_ = 188;
  std::array<StreamKind, 8192> kinds_{};
  PesGathering gathered_;
  bool gatheringOverflow_ = false;
  // Whether the PES packet being gathered announced length 0 (unbounded),
  // the only kind that may take in another one.
  bool currentPesUnbounded_ = false;
  tagZemTsRepairFrameInfo frameInfo_{};
  bool skipNextAnalysis_ = true;
  std::shared_ptr<CZemH264Splitter> splitter_;
};
