#include "platform/codecsdk/engine/Mpeg2DemuxRangeIndex.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <thread>

#include "platform/codecsdk/engine/AvPointers.h"

namespace platform::codecsdk {

namespace {

// Each range keeps a core busy with the parsers (a 3 GB stream: 4 ranges
// 0.83 s, 8 ranges 0.48 s, 11 ranges 0.37 s, against 3.0 s from the start).
constexpr std::size_t kMostRanges = 16;
// An input reads up to this far before its range so that the demuxer's
// and parsers' state has settled by the seam.
constexpr std::uint64_t kMostLeadIn = 8 << 20;
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

struct Range {
  // The packets that begin in [begin, end) are this range's.
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // Where its input moves to before reading; 0 reads from the start.
  std::uint64_t seekTo = 0;
  // The packets kept: this range's and those compared at its seams.
  std::uint64_t keepFrom = 0;
  std::uint64_t keepTo = kNoLimit;
  // A packet that begins this far on ends the read once every stream has
  // given one that begins at keepTo or later: a stream's packets come out
  // in the order they begin, but a packet comes out only once the demuxer
  // and its parser have seen its end, which may lie well past where the
  // packet begins. One that begins at stopLatest ends the read in any case,
  // as for a stream that has ended.
  std::uint64_t stopAt = kNoLimit;
  std::uint64_t stopLatest = kNoLimit;
  // Each stream's packets kept, with where each begins: a packet the
  // demuxer gives no position (the later frames of a PES packet) begins
  // where the one before it does.
  std::vector<ImportPacketTable> tables;
  std::vector<std::vector<std::uint64_t>> starts;
  bool read = false;
};

struct Shared {
  const Mpeg2IndexSource& source;
  std::size_t maxPackets;
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> owned{0};
};

bool SameStreams(const AVFormatContext& format, const std::vector<int>& ids) {
  if (std::string_view(format.iformat->name) != "mpegts" || format.nb_streams < ids.size()) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (format.streams[i]->id != ids[i]) return false;
  }
  return true;
}

// Reads one range; range.read tells whether it got to its end.
void ReadRange(Shared& shared, Range& range) {
  const Mpeg2IndexSource& source = shared.source;
  range.tables.resize(source.streamIds.size());
  range.starts.resize(source.streamIds.size());
  // Before its first positioned packet a stream's packets begin where the
  // input started.
  std::vector<std::uint64_t> lastStart(source.streamIds.size(), range.seekTo);
  std::vector<bool> pastKept(source.streamIds.size(), false);
  std::size_t streamsBehind = source.streamIds.size();
  std::unique_ptr<ExternalIoInput> input;
  if (FAILED(
          ExternalIoInput::Open(source.io, source.path, source.formats, source.interrupt, source.readFailure, input)))
    return;
  AVFormatContext* format = input->Format();
  if (avformat_find_stream_info(format, nullptr) < 0 || !SameStreams(*format, source.streamIds)) return;
  if (range.seekTo > 0 && av_seek_frame(format, -1, static_cast<std::int64_t>(range.seekTo), AVSEEK_FLAG_BYTE) < 0)
    return;
  AvPacketPtr packet(av_packet_alloc());
  if (!packet) return;
  while (!shared.stop.load(std::memory_order_relaxed)) {
    const int result = av_read_frame(format, packet.get());
    // A failed read or a cancel is left to the read from the start, which
    // answers it as it always has.
    if (result == AVERROR_EOF) break;
    if (result < 0) return;
    if (packet->stream_index < 0 || static_cast<std::size_t>(packet->stream_index) >= range.tables.size()) return;
    const auto stream = static_cast<std::size_t>(packet->stream_index);
    if (packet->pos >= 0) lastStart[stream] = static_cast<std::uint64_t>(packet->pos);
    const std::uint64_t at = lastStart[stream];
    if (at >= range.keepTo && !pastKept[stream]) {
      pastKept[stream] = true;
      --streamsBehind;
    }
    if (at >= range.stopLatest || (at >= range.stopAt && streamsBehind == 0)) break;
    if (at >= range.keepFrom && at < range.keepTo) {
      range.tables[stream].Add(*packet);
      range.starts[stream].push_back(at);
    }
    if (at >= range.begin && at < range.end &&
        shared.owned.fetch_add(1, std::memory_order_relaxed) >= shared.maxPackets)
      return;
    av_packet_unref(packet.get());
  }
  range.read = !shared.stop.load(std::memory_order_relaxed);
}

// A range that could not be read, also for want of memory (which the read
// from the start then meets on the caller's thread), stops the others.
void ReadAndTell(Shared& shared, Range& range) {
  try {
    ReadRange(shared, range);
  } catch (const std::bad_alloc&) {
    range.read = false;
  }
  if (!range.read) shared.stop = true;
}

bool SameMark(const ImportPacketMark& a, const ImportPacketMark& b) {
  return a.pts == b.pts && a.dts == b.dts && a.duration == b.duration && a.position == b.position && a.size == b.size &&
         a.key == b.key && a.stamped == b.stamped && a.hidden == b.hidden && a.shift == b.shift;
}

using Marks = std::vector<ImportPacketMark>::const_iterator;

// The kept packets of a stream that begin in [from, to); they are in the
// order they begin in.
std::pair<Marks, Marks> Between(const Range& range, std::size_t stream, std::uint64_t from, std::uint64_t to) {
  const std::vector<std::uint64_t>& starts = range.starts[stream];
  const Marks first = range.tables[stream].Packets().begin();
  return {first + (std::lower_bound(starts.begin(), starts.end(), from) - starts.begin()),
          first + (std::lower_bound(starts.begin(), starts.end(), to) - starts.begin())};
}

// Whether both ranges read the same packets of every stream around the
// seam between them. A stream with none there in either must have none
// after it in the later range either: its reading there cannot be checked.
bool SeamAgrees(const Range& earlier, const Range& later, std::uint64_t window) {
  const std::uint64_t from = later.begin - window;
  const std::uint64_t to = later.begin + window;
  for (std::size_t s = 0; s < later.tables.size(); ++s) {
    const auto [aFrom, aTo] = Between(earlier, s, from, to);
    const auto [bFrom, bTo] = Between(later, s, from, to);
    if (!std::equal(aFrom, aTo, bFrom, bTo, SameMark)) return false;
    if (aFrom == aTo && (bFrom != later.tables[s].Packets().end() || aFrom != earlier.tables[s].Packets().end()))
      return false;
  }
  return true;
}

}  // namespace

HRESULT ReadIndexInRanges(const Mpeg2IndexSource& source, std::uint64_t rangeBytes, std::size_t maxPackets,
                          std::vector<ImportPacketTable>& out) {
  const std::uint64_t size = source.io.fileSize;
  const auto packetSize = static_cast<std::uint64_t>(source.packetSize);
  if (rangeBytes == 0 || packetSize == 0 || size == kNoLimit) return S_FALSE;
  const std::size_t ranges =
      std::min<std::uint64_t>({kMostRanges, std::max(std::thread::hardware_concurrency(), 1u), size / rangeBytes});
  if (ranges < 2) return S_FALSE;
  const std::uint64_t leadIn = std::min(rangeBytes / 2, kMostLeadIn);
  const std::uint64_t window = leadIn / 2;
  // A packet with a time code before it begins 4 bytes into its slot.
  const std::uint64_t syncOffset = packetSize == 192 ? 4 : 0;

  std::vector<Range> parts(ranges);
  for (std::size_t k = 0; k < ranges; ++k) {
    Range& range = parts[k];
    range.begin = k == 0 ? 0 : size / ranges * k / packetSize * packetSize + syncOffset;
    if (k > 0) {
      parts[k - 1].end = range.begin;
      parts[k - 1].keepTo = range.begin + window;
      parts[k - 1].stopAt = range.begin + leadIn;
      parts[k - 1].stopLatest = range.begin + 2 * leadIn;
      range.seekTo = (range.begin - leadIn) / packetSize * packetSize + syncOffset;
      range.keepFrom = range.begin - window;
    }
  }
  parts.back().end = kNoLimit;

  Shared shared{source, maxPackets};
  std::vector<std::thread> threads;
  try {
    for (std::size_t k = 1; k < ranges; ++k) threads.emplace_back(&ReadAndTell, std::ref(shared), std::ref(parts[k]));
  } catch (const std::exception&) {
    // No thread or no room for one: the threads already started stop.
    shared.stop = true;
  }
  if (!shared.stop) ReadAndTell(shared, parts[0]);
  for (std::thread& thread : threads) thread.join();
  if (shared.stop || shared.owned > maxPackets) return S_FALSE;

  for (const Range& range : parts) {
    for (const std::vector<std::uint64_t>& starts : range.starts) {
      if (!std::is_sorted(starts.begin(), starts.end())) return S_FALSE;
    }
  }
  for (std::size_t k = 1; k < ranges; ++k) {
    if (!SeamAgrees(parts[k - 1], parts[k], window)) return S_FALSE;
  }

  std::vector<ImportPacketTable> joined(source.streamIds.size());
  for (std::size_t s = 0; s < joined.size(); ++s) {
    std::vector<ImportPacketMark>& marks = joined[s].Packets();
    for (const Range& range : parts) {
      const auto [from, to] = Between(range, s, range.begin, range.end);
      marks.insert(marks.end(), from, to);
    }
  }
  out = std::move(joined);
  return S_OK;
}

}  // namespace platform::codecsdk
