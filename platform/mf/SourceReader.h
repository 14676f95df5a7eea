#pragma once
// Media Foundation's source reader over a Matroska or WebM file, as the
// Matroska demuxers use it, or over a file of the MP4 family (MP4,
// QuickTime, M4A), as the remux engine's Media Foundation source uses it:
// the native media type of the first video or audio stream as Media
// Foundation attributes, that stream's compressed samples in file order with
// their times and lengths in 100 ns units, a move to the key frame at or
// before a time, and the file's duration. It stands in over FFmpeg's
// matroska or mov demuxer and reads only through the external I/O record;
// each reader has its own input, so two readers on one file keep
// independent positions. One thread at a time.
//
// Audio sample times continue the previous sample's end where the stored
// time lies within one tick of the container's timestamp scale of it:
// Matroska rounds block times to that tick (1 ms by default), which would
// otherwise look like holes and overlaps between frames.
//
// Samples are handed as Windows' decoders take them: H.264 and HEVC in
// Annex B form with their parameter sets before key frames, MPEG-4 Part 2
// with the stream's header before key frames, AAC as ADTS frames, PCM with
// little-endian samples (QuickTime's big-endian ones swapped). An MP4
// family video gives its average bitrate only when its sample entry
// declares one.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/mf/MediaTypes.h"

struct AVBSFContext;
struct AVPacket;

namespace platform::codecsdk {
class ExternalIoInput;
}  // namespace platform::codecsdk

namespace platform::mf {

// The attributes of one media type.
class MediaType {
 public:
  // MF_E_ATTRIBUTENOTFOUND when absent, MF_E_INVALIDTYPE when of another type.
  [[nodiscard]] HRESULT GetGUID(REFGUID key, GUID* value) const;
  HRESULT GetUINT32(REFGUID key, std::uint32_t* value) const;
  [[nodiscard]] HRESULT GetUINT64(REFGUID key, std::uint64_t* value) const;

  void SetGUID(REFGUID key, REFGUID value) { values_[key] = value; }
  void SetUINT32(REFGUID key, std::uint32_t value) { values_[key] = value; }
  void SetUINT64(REFGUID key, std::uint64_t value) { values_[key] = value; }

 private:
  template <typename T>
  [[nodiscard]] HRESULT Get(REFGUID key, T* value) const;

  std::map<GUID, std::variant<GUID, std::uint32_t, std::uint64_t>> values_;
};

// One compressed sample; its bytes stay valid as long as it is held.
struct MediaSample {
  std::int64_t time;      // 100 ns units
  std::int64_t duration;  // 100 ns units, 0 when the file gives none
  std::vector<std::uint8_t> bytes;
};

// The system's file access the reader goes through; io must outlive it.
struct ByteSource {
  const codecsdk::ExternalIo* io;
  AVIOInterruptCB interrupt;
  codecsdk::ReadFailureCB readFailure;
};

class SourceReader {
 public:
  ~SourceReader();
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // stream: MF_SOURCE_READER_FIRST_VIDEO_STREAM or _AUDIO_STREAM;
  // MF_E_INVALIDSTREAMNUMBER when the file has no such stream.
  [[nodiscard]] HRESULT GetNativeMediaType(std::uint32_t stream, MediaType* type) const;
  // To the key frame at or before position (100 ns units), for every
  // stream; to the first packet when the position is at the start or before
  // every key frame (the input is opened again for that).
  [[nodiscard]] HRESULT SetCurrentPosition(std::int64_t position);
  // The next sample of the stream; at its end S_OK with
  // MF_SOURCE_READERF_ENDOFSTREAM in flags and no sample.
  [[nodiscard]] HRESULT ReadSample(std::uint32_t stream, std::uint32_t* flags, std::int64_t* time,
                                   std::unique_ptr<MediaSample>* sample);
  // MF_PD_DURATION of the media source, 100 ns units.
  [[nodiscard]] HRESULT GetDuration(std::int64_t* duration) const;
  // The external I/O handle the reader reads through now (a move to the
  // start opens a new one).
  void* ReadHandle() const;

 private:
  friend HRESULT MFCreateSourceReaderFromURL(const wchar_t*, const ByteSource&, const char*,
                                             std::unique_ptr<SourceReader>&);
  struct Filter;

  SourceReader(std::unique_ptr<codecsdk::ExternalIoInput> input, const wchar_t* url, const ByteSource& bytes,
               const char* formats);
  [[nodiscard]] HRESULT Prepare();
  int StreamIndex(std::uint32_t stream) const;
  [[nodiscard]] HRESULT TakeFiltered(int index, std::unique_ptr<MediaSample>* sample);
  std::int64_t Time(int index, std::int64_t timestamp) const;
  std::int64_t AudioTime(const AVPacket& packet);

  std::unique_ptr<codecsdk::ExternalIoInput> input_;
  // What the input was opened from, to open it again at the start.
  const std::wstring url_;
  const ByteSource bytes_;
  const char* const formats_;
  std::optional<std::uint32_t> videoBitrate_;
  // Big-endian PCM, handed with its samples swapped.
  bool swapAudioBytes_ = false;
  int video_ = -1;
  int audio_ = -1;
  std::map<int, std::unique_ptr<Filter>> filters_;
  std::vector<std::uint8_t> adtsConfig_;  // the AAC stream's AudioSpecificConfig
  // The sample frame at which the next audio sample should start; -1 after
  // a move or a sample of unknown length.
  std::int64_t nextAudioFrame_ = -1;
  // The first audio packet's sample frame and length: the grid on which
  // packets of a fixed length lie, whatever a move lands on.
  bool audioGridKnown_ = false;
  std::int64_t audioGridOrigin_ = 0;
  std::int64_t audioGridStep_ = 0;
};

// The FFmpeg demuxer names of the two families the reader opens.
inline constexpr const char* kMatroskaFormats = "matroska,webm";
inline constexpr const char* kMp4FamilyFormats = "mov,mp4,m4a";

// Opens url through bytes as a file of the family that formats (one of the
// lists above, E_INVALIDARG for any other) names; the input's failures (see
// ExternalIoInput::Open).
[[nodiscard]] HRESULT MFCreateSourceReaderFromURL(const wchar_t* url, const ByteSource& bytes, const char* formats,
                                                  std::unique_ptr<SourceReader>& out);
// A Matroska or WebM file.
[[nodiscard]] HRESULT MFCreateSourceReaderFromURL(const wchar_t* url, const ByteSource& bytes,
                                                  std::unique_ptr<SourceReader>& out);

}  // namespace platform::mf
