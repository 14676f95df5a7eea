#pragma once
// The chosen video and audio streams' next units, read on a thread of its
// own while the run thread pushes the earlier ones into the multiplexer, so
// that reading the source and writing the output overlap. Each unit is read
// as the run thread would read it, by the source engine's reader of that
// stream: the parser's answer, and the first failed read of the input it
// came through, which fails the unit even when the demuxer read on after it.
//
// While it lives the thread alone uses the readers' parsers; the owner lets
// it go before it seeks or frees them. Next is called from one thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/Result.h"

class SourceReadAhead {
 public:
  enum Stream { kVideo, kAudio };

  struct Unit {
    // S_OK with a unit, S_FALSE after the stream's last one, or the failure.
    HRESULT hr = S_OK;
    std::vector<std::uint8_t> bytes;
    std::int64_t presentationTime = -1;
    // 0 when the source gives none.
    std::int64_t duration = 0;
    bool key = false;
    // H.264 and HEVC: the NAL units behind 4-byte lengths, not start codes.
    bool lengthPrefixed = false;
  };
  // Reads the stream's next unit into an empty unit, whose bytes may have
  // the room of an array handed back.
  using ReadUnit = std::function<void(Unit& unit)>;

  // Either reader may be empty: that stream is not read.
  SourceReadAhead(ReadUnit video, ReadUnit audio);
  ~SourceReadAhead();
  SourceReadAhead(const SourceReadAhead&) = delete;
  SourceReadAhead& operator=(const SourceReadAhead&) = delete;

  // The stream's next unit, once it is read; after the last one or a
  // failure, that answer again.
  Unit Next(Stream stream);
  // An array done with, for one of the stream's next units to be read into
  // instead of a new one; a few are kept.
  void Recycle(Stream stream, std::vector<std::uint8_t>&& array);

 private:
  struct Queue {
    ReadUnit read;
    std::deque<Unit> units;
    std::size_t bytes = 0;
    // The answer that ended the stream, once read.
    bool ended = false;
    HRESULT end = S_FALSE;
    std::int64_t lastTime = -1;
    std::vector<std::vector<std::uint8_t>> spare;
  };

  void Run();
  // The stream to read next, -1 for none: the one the caller waits for,
  // else the one with room that is furthest behind in time, as the file
  // interleaves them.
  int Choose() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  Queue queues_[2];
  int waiting_ = -1;
  bool halting_ = false;
  std::thread thread_;
};

// A reader of a source parser's samples through io: a read that failed
// ends the stream with its own error, also when the demuxer read on after
// it, since the bytes it lost are not in the output. take copies the rest
// of a sample's facts into its unit.
template <typename Sample, typename Io, typename Parser, typename Take>
SourceReadAhead::ReadUnit SampleReader(const Io& io, Parser* parser, Take take) {
  if (!parser) return nullptr;
  return [&io, parser, take](SourceReadAhead::Unit& unit) {
    Sample sample{};
    const HRESULT hr = parser->ReadSample(sample);
    const HRESULT readFailure = io.FirstReadFailure(parser->ReadHandle());
    if (FAILED(readFailure) || FAILED(hr)) {
      unit.hr = FAILED(readFailure) ? readFailure : hr;
      return;
    }
    unit.hr = hr;
    if (hr == S_FALSE) return;
    unit.bytes.assign(sample.data, sample.data + sample.size);
    unit.presentationTime = sample.presentationTime;
    take(sample, unit);
  };
}
