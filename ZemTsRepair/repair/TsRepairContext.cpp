#include "ZemTsRepair/repair/TsRepairContext.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "ZemTsRepair/h264/StartCodeSearch.h"
#include "ZemTsRepair/repair/TsPacket.h"
#include "platform/com/Result.h"
#include "platform/win/DebugOutput.h"

namespace {

constexpr std::uint8_t kFirstVideoStreamId = 0xE0;
constexpr std::uint8_t kFirstAudioStreamId = 0xC0;
constexpr std::size_t kPesFixedHeader = 9;  // start code, stream id, length, two flag bytes, header length
constexpr std::uint8_t kPayloadUnitStart = 0x40;
constexpr std::uint8_t kAdaptationFieldBit = 0x20;

enum PicStruct : std::int32_t { kFrame = 0, kTopField = 1, kBottomField = 2 };

// The offset of the first 00 00 01 in [from, end) followed by at least
// `after` more bytes before end; end when there is none.
std::size_t FindStartCode(const std::uint8_t* bytes, std::size_t from, std::size_t end, std::size_t after) {
  if (end < from + 3 + after) return end;
  const std::size_t last = end - after;
  const std::size_t start = UMC::FindStartCodePrefix(bytes, from, last);
  return start < last ? start : end;
}

}  // namespace

TsRepairContext::TsRepairContext(const tagZemTsRepairParam& param, TsRepairLimits limits)
    : callback_(param.callback),
      callbackContext_(param.context),
      options_(param.options),
      gathered_(limits.initialGathering, limits.gatheringLimit),
      splitter_(std::make_shared<CZemH264Splitter>()) {}

void TsRepairContext::Report(std::uint8_t* data, std::uint32_t length) const {
  if (callback_ == nullptr) return;
  tagZemTsRepairOutput output{};
  output.data = data;
  output.length = length;
  output.context = callbackContext_;
  callback_(&output);
}

void TsRepairContext::Forget() {
  gathered_.Clear();
  gatheringOverflow_ = false;
  frameInfo_ = {};
}

std::int32_t TsRepairContext::Analyse(const std::uint8_t* data, std::size_t length,
                                      const std::vector<std::uint32_t>* startCodes, tagZemTsRepairFrameInfo& info) {
  if (skipNextAnalysis_) {
    skipNextAnalysis_ = false;
    Forget();
    return S_OK;
  }
  splitter_->ClearSeiMessages();
  if (startCodes != nullptr) {
    splitter_->Parse(data, length, *startCodes);
  } else {
    splitter_->Parse(data, length);
  }
  for (const UMC::H264SEIPayLoad& message : splitter_->SeiMessages()) {
    if (message.payLoadType != UMC::SEI_PIC_TIMING_TYPE) continue;
    switch (message.pic_timing.pic_struct) {
      case kFrame:
        info.frame = 1;
        break;
      case kTopField:
        info.top = 1;
        break;
      case kBottomField:
        info.bottom = 1;
        break;
      default:
        break;
    }
  }
  splitter_->ClearSeiMessages();

  if (info.frame != 0 || (info.top != 0 && info.bottom != 0)) return S_OK;
  if ((options_ & kZemTsRepairReportBottomOnly) != 0 && info.bottom != 0) {
    platform::WriteDebugOutput(L"#### Detest Bottom Only PES\n");
    return ZEM_TS_REPAIR_E_BOTTOM_ONLY;
  }
  if (info.top != 0) {
    platform::WriteDebugOutput(L"#### Detect Top Only PES\n");
  } else if (info.bottom != 0) {
    platform::WriteDebugOutput(L"#### Detest Bottom Only PES\n");
  }
  return S_FALSE;
}

std::int32_t TsRepairContext::ParseVideoEsData(const std::uint8_t* data, std::uint32_t length,
                                               tagZemTsRepairFrameInfo* info) {
  std::int32_t result = S_OK;
  try {
    result = Analyse(data, data == nullptr ? 0 : length, nullptr, info != nullptr ? *info : frameInfo_);
  } catch (...) {
    Forget();
    throw;
  }
  Forget();
  return result;
}

std::int32_t TsRepairContext::Repair(std::uint8_t* data, std::uint32_t length) {
  // A length of whole packets of the current size keeps it; 192-byte
  // packets stay for good once a length says so. In 192-byte mode a length
  // of 188-byte packets is no whole number of packets and is refused.
  if (length % packetSize_ != 0) {
    if (length % 192 != 0) return E_FAIL;
    packetSize_ = 192;
  }
  if (data == nullptr && length != 0) return E_FAIL;
  std::int32_t result = S_OK;
  try {
    for (std::size_t offset = 0; offset < length; offset += packetSize_) {
      std::uint8_t* packet = data + offset + (packetSize_ - kTsPacketSize);
      if (packet[0] != kTsSyncByte) return E_FAIL;
      if (RepairPacket(packet) != S_OK) result = E_FAIL;
    }
  } catch (...) {
    // The packet that started a PES packet was not handled: that PES packet
    // may take in no other.
    Forget();
    currentPesUnbounded_ = false;
    throw;
  }
  return result;
}

std::int32_t TsRepairContext::RepairPacket(std::uint8_t* packet) {
  const TsPacketLayout layout = ReadTsPacketLayout(packet);
  if (!layout.valid) return E_FAIL;
  if (layout.pid == 0) return S_OK;
  const std::uint8_t* payload = packet + layout.payloadStart;
  const std::size_t payloadLength = kTsPacketSize - layout.payloadStart;
  StreamKind& kind = kinds_[layout.pid];
  if (kind == StreamKind::Unknown && payloadLength >= 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1) {
    if (payload[3] >= kFirstVideoStreamId) {
      kind = StreamKind::Video;
    } else if (payload[3] >= kFirstAudioStreamId) {
      kind = StreamKind::Audio;
    }
  }
  if (kind != StreamKind::Video) return S_OK;
  return RepairVideoPacket(packet, layout.payloadStart);
}

std::int32_t TsRepairContext::RepairVideoPacket(std::uint8_t* packet, std::size_t payloadStart) {
  std::int32_t result = S_OK;
  const std::span<const std::uint8_t> payload(packet + payloadStart, kTsPacketSize - payloadStart);
  // The payload is looked through once: its start codes serve both the
  // test for a new PES packet here and the analysis of the gathered data.
  std::array<std::uint8_t, kTsPacketSize / 3 + 1> startCodes;
  std::size_t startCodeCount = 0;
  for (std::size_t at = UMC::FindStartCodePrefix(payload.data(), 0, payload.size()); at < payload.size();
       at = UMC::FindStartCodePrefix(payload.data(), at + 3, payload.size())) {
    startCodes[startCodeCount++] = static_cast<std::uint8_t>(at);
  }
  // The first start code counts only with a byte after it in the packet.
  const std::size_t start = startCodeCount != 0 && payloadStart + startCodes[0] + 3 < kTsPacketSize
                                ? payloadStart + startCodes[0]
                                : kTsPacketSize;
  std::size_t foldEnd = 0;  // where the folded packet's payload begins; 0: no fold
  bool newPes = false;
  if (start < kTsPacketSize && packet[start + 3] >= kFirstVideoStreamId) {
    newPes = true;
    const std::int32_t analysis = Analyse(gathered_.Data(), gathered_.Size(), gathered_.StartCodes(), frameInfo_);
    const bool oneField = frameInfo_.frame == 0 && (frameInfo_.top != 0) != (frameInfo_.bottom != 0);
    if (analysis == S_OK || !oneField) {
      Forget();
    } else {
      // The PES header must lie whole in this packet: the fold turns it into
      // stuffing and lets the payload begin at the first NAL unit after it.
      const std::size_t headerEnd = start + kPesFixedHeader;
      if (headerEnd > kTsPacketSize || headerEnd + packet[start + 8] > kTsPacketSize) {
        result = E_FAIL;
      } else if (start == payloadStart && currentPesUnbounded_) {
        const std::size_t next = FindStartCode(packet, headerEnd + packet[start + 8], kTsPacketSize, 0);
        if (next < kTsPacketSize) foldEnd = next;
      }
    }
  }

  // Once bytes of a PES packet are lost, the rest of it is not gathered
  // either, and every put that drops bytes says so.
  if (gatheringOverflow_ ||
      !gathered_.Append(payload, std::span<const std::uint8_t>(startCodes.data(), startCodeCount))) {
    gatheringOverflow_ = true;
    result = E_FAIL;
  }

  if (foldEnd != 0) {
    Fold(packet, start, foldEnd);
  } else if (newPes) {
    currentPesUnbounded_ = start + 6 <= kTsPacketSize && packet[start + 4] == 0 && packet[start + 5] == 0;
  }
  return result;
}

void TsRepairContext::Fold(std::uint8_t* packet, std::size_t from, std::size_t to) {
  // The payload no longer starts a PES packet.
  packet[1] = static_cast<std::uint8_t>(packet[1] & ~kPayloadUnitStart);
  std::size_t stuffingFrom = 0;
  if ((packet[3] & kAdaptationFieldBit) != 0) {
    // Keep the field's flags and contents (PCR, random access); it only grows.
    const std::size_t length = packet[4];
    packet[4] = static_cast<std::uint8_t>(length + (to - from));
    if (length == 0) {
      packet[5] = 0;
      stuffingFrom = 6;
    } else {
      stuffingFrom = from;
    }
  } else {
    packet[3] = static_cast<std::uint8_t>(packet[3] | kAdaptationFieldBit);
    packet[4] = static_cast<std::uint8_t>(to - from - 1);
    packet[5] = 0;
    stuffingFrom = 6;
  }
  std::memset(packet + stuffingFrom, 0xFF, to - stuffingFrom);
}
