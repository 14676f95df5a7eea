/*
 * Builds a program map section once, at Init, and leaves it in the base class's packet_. Init
 * copies the stream arrays, has StartPacket begin the packet, writes the section from byte 5 on
 * and hands the end position to EndSection. Close drops the copies.
 */
#include "ZemMuxer/mpeg2ts/PMTTableWriter.h"

#include <new>

namespace UMC {

Status PMTTableWriter::Init(MediaReceiverParams* params) {
  Close();
  if (params == nullptr || !params->IsKindOf(&PMTTableWriterParams::ClassName)) return UMC_ERR_NULL_PTR;
  const auto* own = static_cast<const PMTTableWriterParams*>(params);
  if (own->dataWriter == nullptr || own->streamTypes == nullptr || own->pids == nullptr) return UMC_ERR_NULL_PTR;
  if (own->streamCount == 0 || own->streamCount > kMostStreams) return UMC_ERR_INVALID_PARAMS;
  try {
    streamTypes_.assign(own->streamTypes, own->streamTypes + own->streamCount);
    pids_.assign(own->pids, own->pids + own->streamCount);
  } catch (const std::bad_alloc&) {
    Close();
    return UMC_ERR_ALLOC;
  }
  dataWriter_ = own->dataWriter;
  StartPacket(own->pmtPid);
  // Counts what follows the length field: nine fixed bytes, five for each stream and four of CRC.
  // Two streams give 23, so byte 7 becomes 0x17 and at ends at 27.
  const std::uint32_t sectionLength = 5 * own->streamCount + 13;
  packet_[5] = 0x02;  // table_id
  packet_[6] = static_cast<std::uint8_t>(0xB0 | (sectionLength >> 8));
  packet_[7] = static_cast<std::uint8_t>(sectionLength);
  packet_[8] = static_cast<std::uint8_t>(own->programNumber >> 8);
  packet_[9] = static_cast<std::uint8_t>(own->programNumber);
  packet_[10] = 0xC1;  // version 0, current
  packet_[11] = 0;     // section_number
  packet_[12] = 0;     // last_section_number
  packet_[13] = static_cast<std::uint8_t>(0xE0 | ((own->pcrPid >> 8) & 0x1F));
  packet_[14] = static_cast<std::uint8_t>(own->pcrPid);
  packet_[15] = 0xF0;  // program_info_length 0
  packet_[16] = 0x00;
  std::uint32_t at = 17;
  for (std::uint32_t index = 0; index < own->streamCount; ++index) {
    packet_[at++] = static_cast<std::uint8_t>(streamTypes_[index]);
    // A PID has 13 bits below three reserved ones: 0x1011 is written as 0xF0 0x11.
    packet_[at++] = static_cast<std::uint8_t>(0xE0 | ((pids_[index] >> 8) & 0x1F));
    packet_[at++] = static_cast<std::uint8_t>(pids_[index]);
    packet_[at++] = 0xF0;  // ES_info_length 0
    packet_[at++] = 0x00;
  }
  EndSection(at);
  return UMC_OK;
}

Status PMTTableWriter::Close() {
  streamTypes_.clear();
  pids_.clear();
  return MPEG2TableWriter::Close();
}

}  // namespace UMC
