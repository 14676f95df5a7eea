#pragma once
// AVI files put together chunk by chunk for the AVI parser and reader
// tests: one video and one audio stream, chunks of the system's own kind
// beside the 'movi' list, and the index as the test asks for it: 'idx1'
// with offsets relative to 'movi' or absolute, or OpenDML 'indx' super
// indexes over standard indexes of a chosen number of spans.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AudioFixtures.h"

enum class AviIndexKind { Idx1Relative, Idx1Absolute, OpenDml, OpenDmlWithIdx1, None };

struct AviVideoStream {
  std::string fourCC = "YUY2";  // "" for uncompressed RGB (0)
  std::int32_t width = 16;
  std::int32_t height = 8;
  std::uint16_t bitCount = 16;
  std::uint32_t rate = 25;
  std::uint32_t scale = 1;
  std::uint32_t length = 0;  // 0: the number of frames written
  std::string streamType = "vids";
};

class AviRiffWriter {
 public:
  explicit AviRiffWriter(AviVideoStream video) : video_(std::move(video)) {}

  // The stream's 'strf' payload (a format record of AudioFixtures).
  AviRiffWriter& Audio(const Bytes& format, std::uint32_t length = 0);
  // A second video stream list whose frames are never written.
  AviRiffWriter& ExtraVideoStream(const AviVideoStream& video);
  AviRiffWriter& Frame(const Bytes& data);
  // An index entry with no chunk: size 0 with the not-a-key-frame bit.
  AviRiffWriter& DroppedFrame();
  AviRiffWriter& AudioChunk(const Bytes& data);
  // A chunk in the 'movi' list under any id ("02tx", "01pc"), indexed too.
  AviRiffWriter& OtherChunk(const std::string& id, const Bytes& data);
  // A chunk beside 'hdrl' and 'movi' ("PrmA", "CtsI", "JUNK").
  AviRiffWriter& RiffChunk(const std::string& id, const Bytes& payload);
  // OpenDML: the entries of each stream spread over this many standard indexes.
  AviRiffWriter& Spans(int spans);
  // OpenDML: the chunks from this one on (counting every kind, in the order
  // added) and the standard indexes lie in an 'AVIX' RIFF of their own.
  AviRiffWriter& ExtensionFrom(std::size_t entry);
  // OpenDML: every standard index claims this many entries.
  AviRiffWriter& ClaimEntries(std::uint32_t entries);
  Bytes Finish(AviIndexKind index) const;

 private:
  struct Entry {
    std::string id;
    Bytes data;
    bool dropped = false;
  };
  AviVideoStream video_;
  std::optional<Bytes> audioFormat_;
  std::uint32_t audioLength_ = 0;
  std::vector<AviVideoStream> extraVideo_;
  std::vector<Entry> entries_;
  std::vector<std::pair<std::string, Bytes>> riffChunks_;
  int spans_ = 1;
  std::optional<std::size_t> extensionFrom_;
  std::optional<std::uint32_t> claimedEntries_;
};

// The 'PrmA' payload with a pixel aspect ratio, and the 'CtsI' payload
// with a field order.
Bytes PrmAPayload(std::uint32_t pixelX, std::uint32_t pixelY, std::size_t size = 20);
Bytes CtsIPayload(std::uint32_t fieldOrder, std::size_t size = 196);
