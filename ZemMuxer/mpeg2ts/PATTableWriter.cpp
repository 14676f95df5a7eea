/*
 * Builds the whole program association packet during Init, so later writes only send it. The
 * section is filled front to back and the CRC comes last, because it covers everything before it.
 */
#include "ZemMuxer/mpeg2ts/PATTableWriter.h"

namespace UMC {

namespace {

// Header, pointer field, 8 section bytes before the programs and the CRC.
constexpr std::uint32_t kMostPrograms = (kTsPacketSize - 5 - 8 - 4) / 4;

}  // namespace

Status PATTableWriter::Init(MediaReceiverParams* params) {
  // Resets the packet and counter before any check, so a failed Init leaves no old table in
  // packet_.
  Close();
  if (params == nullptr || !params->IsKindOf(&PATTableWriterParams::ClassName)) return UMC_ERR_NULL_PTR;
  const auto* own = static_cast<const PATTableWriterParams*>(params);
  if (own->dataWriter == nullptr || own->programs == nullptr) return UMC_ERR_NULL_PTR;
  // The limit is 171 / 4 = 42 programs, whose section ends with its CRC at byte 184.
  if (own->programCount == 0 || own->programCount > kMostPrograms) return UMC_ERR_INVALID_PARAMS;
  dataWriter_ = own->dataWriter;
  StartPacket(0);
  // Counts 5 bytes after the length field, 4 per program and the CRC: one program gives 13.
  const std::uint32_t sectionLength = 4 * own->programCount + 9;
  packet_[5] = 0x00;  // table_id
  packet_[6] = static_cast<std::uint8_t>(0xB0 | (sectionLength >> 8));
  packet_[7] = static_cast<std::uint8_t>(sectionLength);
  packet_[8] = static_cast<std::uint8_t>(own->transportStreamId >> 8);
  packet_[9] = static_cast<std::uint8_t>(own->transportStreamId);
  packet_[10] = 0xC1;  // version 0, current
  packet_[11] = 0;     // section_number
  packet_[12] = 0;     // last_section_number
  std::uint32_t at = 13;
  for (std::uint32_t index = 0; index < own->programCount; ++index) {
    const PATProgram& program = own->programs[index];
    packet_[at++] = static_cast<std::uint8_t>(program.programNumber >> 8);
    packet_[at++] = static_cast<std::uint8_t>(program.programNumber);
    // Program 1 with PID 0x100 is written as 00 01 E1 00.
    packet_[at++] = static_cast<std::uint8_t>(0xE0 | ((program.pmtPid >> 8) & 0x1F));
    packet_[at++] = static_cast<std::uint8_t>(program.pmtPid);
  }
  EndSection(at);
  return UMC_OK;
}

}  // namespace UMC
