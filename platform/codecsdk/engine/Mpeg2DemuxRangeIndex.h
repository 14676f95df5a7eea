#pragma once
// The index pass of a transport stream over several byte ranges of the
// file at once, each on a thread and an input of its own, joined into the
// packets a single read from the start gives, entry by entry.
//
// Each input is opened as the demuxer's own is, so its stream numbers and
// time stamp wrap are the file's; all but the first then move by bytes to
// a little before their range, and all but the last read on past its end
// until every stream has given its packets around the seam. Where two
// neighbouring ranges meet, both inputs must have read the same packets of
// every stream around the seam, else the join is refused and the caller
// reads the file from the start.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/ImportPacketTable.h"

namespace platform::codecsdk {

struct Mpeg2IndexSource {
  const ExternalIo& io;
  const wchar_t* path;
  const char* formats;
  AVIOInterruptCB interrupt;
  ReadFailureCB readFailure;
  // The FFmpeg ids of the streams the demuxer's open found, in its order;
  // packets of streams found later refuse the join.
  std::vector<int> streamIds;
  // The bytes of one transport packet.
  std::int32_t packetSize;
};

// S_OK with every packet of the streams in out, one table per stream, as
// av_read_frame hands them out from the start of the file; S_FALSE when
// the ranges cannot be joined with certainty: a file too small for two
// ranges of rangeBytes, a failed or cancelled read (which the read from
// the start then answers), a seam the inputs disagree on, more than
// maxPackets packets.
[[nodiscard]] HRESULT ReadIndexInRanges(const Mpeg2IndexSource& source, std::uint64_t rangeBytes,
                                        std::size_t maxPackets, std::vector<ImportPacketTable>& out);

}  // namespace platform::codecsdk
