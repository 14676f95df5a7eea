#pragma once
// The codec SDK's MP4/QuickTime demuxer as the MP4 demuxer of the reader
// engine sees it: the stream table with the SDK's media type numbers and
// format details, and each stream's sample index. It stands in over
// FFmpeg's mov demuxer, reading only through the external I/O record, so
// no other container and no data reference to another file is opened.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecsdk/AudioDecoder.h"
#include "platform/codecsdk/ExternalIoInput.h"
#include "platform/codecsdk/Mp4SharedInput.h"
#include "platform/codecsdk/PictureGrid.h"
#include "platform/codecsdk/VideoFormat.h"

namespace platform::codecsdk {

// The SDK's media type numbers of the streams the engine knows.
enum Mp4MediaType : std::int32_t {
  kMp4Unknown = 0,
  kMp4Mpeg1Video = 2,
  kMp4Mpeg2Video = 3,
  kMp4Mpeg4Video = 4,
  kMp4H264 = 10,
  kMp4Hevc = 13,
  kMp4MotionJpeg = 26,
  kMp4Av1 = 41,
  kMp4MpegAudio = 131,
  kMp4Aac = 141,
  kMp4Ac3 = 150,
  kMp4Pcm = 230,
  kMp4ImaAdpcm = 232,
};

// What the SDK reports of one stream. The detail pointers and the
// configuration bytes belong to the demuxer and live as long as it.
struct Mp4StreamFormat {
  std::int32_t type = kMp4Unknown;
  const McVideoFormat* video = nullptr;  // video streams only
  const McAudioFormat* audio = nullptr;  // audio streams only
  const std::uint8_t* decoderConfig = nullptr;
  std::uint32_t decoderConfigLength = 0;
  // Audio: the bytes of one coded block (IMA ADPCM), 0 when the stream has none.
  std::uint32_t blockAlign = 0;
  std::uint32_t sampleCount = 0;
  double durationSeconds = 0;
  // When the stream's first sample is presented, in 27 MHz ticks: later
  // than 0 for a stream an edit list starts late.
  std::int64_t startTime = 0;
  // The sample entry's FourCC, its first character in the highest byte.
  std::uint32_t fourCC = 0;
};

constexpr std::uint32_t kMp4FourCCTwos = 0x74776F73;  // big-endian PCM

// What every time stamp of the file is moved by, in 27 MHz ticks: the
// pictures an edit list hides before the video's start are still decoded,
// and FFmpeg stamps them before time zero, where no seek result may lie.
std::int64_t Mp4TimeShift(const AVFormatContext& format);
// The samples of a stream that are shown: those an edit list hides are not,
// nor those whose bytes lie beyond the end of a file of fileSize bytes
// (negative: unknown).
std::uint32_t Mp4ShownSampleCount(const AVStream& stream, std::int64_t fileSize);

class Mp4Demux {
 public:
  // The FFmpeg demuxer names a stand-in open accepts.
  static constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2";

  // Opens path through io (see ExternalIoInput::Open for the callbacks and
  // results). io must outlive the demuxer.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, AVIOInterruptCB interrupt,
                                    ReadFailureCB readFailure, std::unique_ptr<Mp4Demux>& out);

  std::int32_t StreamCount() const;
  // How long the file lasts: its longest stream; 0 when unknown.
  double FileDurationSeconds() const;
  // E_INVALIDARG for an index outside the table.
  [[nodiscard]] HRESULT GetStreamFormat(std::int32_t stream, Mp4StreamFormat& format) const;
  // The durations of the first count samples of a stream in decode order,
  // in 27 MHz ticks (fewer when the stream has fewer samples).
  std::vector<std::int64_t> SampleDurations(std::int32_t stream, std::size_t count) const;
  // Whether a stream's samples are decoded at evenly spaced times, so that
  // its pictures are shown evenly spaced too.
  bool EvenlyDecoded(std::int32_t stream) const;
  // How the frames of a video stream fall on its shown samples, from their
  // decoding times: a time-stamp gap repeats the picture before it. Empty
  // for another stream or an index outside the table.
  const PictureGrid& ShownPictureGrid(std::int32_t stream) const;
  // The input the file was opened on, with its sample index read: the
  // demuxer reads no packets from it, so the file's readers of packets
  // take turns on it instead of opening the file again.
  std::shared_ptr<Mp4SharedInput> Input() const { return shared_; }

 private:
  struct StreamDetails {
    Mp4StreamFormat format;
    McVideoFormat video{};
    McAudioFormat audio{};
    PictureGrid grid;
  };

  explicit Mp4Demux(std::unique_ptr<ExternalIoInput> input);
  AVStream* Stream(std::int32_t stream) const;

  std::shared_ptr<ExternalIoInput> input_;
  std::shared_ptr<Mp4SharedInput> shared_;
  std::vector<std::unique_ptr<StreamDetails>> streams_;
};

}  // namespace platform::codecsdk
