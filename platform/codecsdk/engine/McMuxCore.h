#pragma once
// The multiplexer behind Mp4Mux.h and Mpeg2Mux.h: one libavformat muxer
// writing through McMuxOutput, one stream per FIFO. Each announced unit is
// taken at once, out of its FIFO or from where its announcement says it
// lies. The container header is written when every stream has shown its
// first unit (a constant-rate transport stream waits for a second of each,
// to size its rate), or when the units held for it pass a bound; units held
// until then are written behind it. A stream that had no unit by then is
// left out of the file and its later units are refused. A unit that cannot
// be read as its stream's kind, or that the container refuses, is left out:
// its announcement answers McMuxUnitRefused and the muxer goes on. The
// first failed write fails every later announcement and the done call.
// Threads: announcements on different FIFOs may come from different
// threads; one lock serialises all work on the muxer.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/codecsdk/engine/McMuxDecodeTimes.h"
#include "platform/codecsdk/engine/McMuxOutput.h"
#include "platform/codecsdk/records/BufferStream.h"
#include "platform/codecsdk/records/McCallbacks.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace platform::codecsdk {

class McMuxCore {
 public:
  enum class Container { Mp4, ProgramStream, TransportStream };

  McMuxCore(const McCallbacks* callbacks, Container container);
  ~McMuxCore();
  McMuxCore(const McMuxCore&) = delete;
  McMuxCore& operator=(const McMuxCore&) = delete;

  // Container options, before the first unit.
  void SetFastStart(bool on) { fastStart_ = on; }
  void SetConstantRate(bool on) { constantRate_ = on; }
  void SetProgram(int pmtPid, int serviceId, int firstPid);
  void SetMaxDelayMs(int milliseconds) { maxDelayMs_ = milliseconds; }

  int InitOutput(BufferStream* output);
  // 0, or non-zero for a stream type the container cannot carry.
  int AddStream(std::int32_t streamType, BufferStream* fifoRead);
  int Done(int abort);

 private:
  struct Stream;

  static std::uint32_t Announced(BufferStream* fifoRead, std::uint32_t offset, std::uint32_t identifier, void* data,
                                 std::uint32_t size);
  static int OpenReader(AVFormatContext* context, AVIOContext** pb, const char* url, int flags, AVDictionary** options);
  static int CloseReader(AVFormatContext* context, AVIOContext* pb);

  int Take(Stream& stream, std::int64_t time, std::uint32_t length, bool lengthPrefixed);
  // The unit's bytes, out of its FIFO or not yet; lengthPrefixed: H.264 or
  // HEVC NAL units behind 4-byte lengths.
  int TakeUnit(Stream& stream, std::int64_t time, const std::uint8_t* unit, std::uint32_t length, bool lengthPrefixed);
  int Submit(Stream& stream, AvPacketPtr packet);
  int Hold(Stream& stream, AvPacketPtr packet);
  bool HeaderReady() const;
  int WriteHeader();
  // MP4: the earliest time the held units show, which becomes the file's
  // start, so that no track waits in front of its first unit for longer
  // than it starts after the other; 0 for a time before 0.
  std::int64_t EarliestHeldTicks() const;
  // MP4: the latest time from which the announcements say the file is
  // shown, 0 when none says. The file starts there: the units shown before
  // it fall before the edit list's start, decoded but not shown.
  std::int64_t ShownFromTicks() const;
  int Write(Stream& stream, AvPacketPtr packet);
  // MP4, once the trailer is written: each track is shown until the latest
  // time its announcements said it stops being shown, its units past that
  // decoded only. False when the file could not be changed.
  [[nodiscard]] bool EndShownStretch();
  int Fail(const char* text);
  // Leaves one unit out; the muxer goes on.
  int Refuse(const char* text);
  std::int64_t ConstantRate() const;

  const McCallbacks* const callbacks_;
  const Container container_;
  std::mutex lock_;
  std::unique_ptr<McMuxOutput> output_;
  AVFormatContext* format_ = nullptr;
  std::vector<std::unique_ptr<Stream>> streams_;
  bool fastStart_ = false;
  bool constantRate_ = false;
  int pmtPid_ = 0;
  int serviceId_ = 0;
  int firstPid_ = 0;
  int maxDelayMs_ = 0;
  std::unique_ptr<FfmpegLogRoute> route_;
  bool headerWritten_ = false;
  std::int64_t originTicks_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::size_t heldBytes_ = 0;
  std::size_t heldUnits_ = 0;
  // A unit longer than one FIFO request, gathered in one piece.
  std::vector<std::uint8_t> unit_;
  // A length-prefixed unit in Annex B form.
  std::vector<std::uint8_t> annexB_;
};

}  // namespace platform::codecsdk
