#pragma once
// The Windows Media Format SDK's synchronous reader (IWMSyncReader with the
// IWMHeaderInfo and IWMProfile calls of the same object) over FFmpeg's asf
// demuxer and libavcodec's Windows Media decoders. It reads only through
// the system's external file I/O record. Each selected stream is decoded:
// video leaves as NV12 pictures, audio as 16-bit PCM in the format set on
// its output (libswresample converts rate and channels). Output n is the
// n-th audio or video stream of the file; stream numbers are the file's.
// Sample times are the file's presentation times in 100 ns units. One
// thread at a time; two readers on one file keep independent positions.

#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/wmf/NssBuffer.h"
#include "platform/wmf/WmfTypes.h"

namespace platform::codecsdk {
class ExternalIoInput;
}  // namespace platform::codecsdk

namespace platform::wmf {

class StreamDecoder;

// The system's file access the reader goes through; io must outlive it.
struct ByteSource {
  const codecsdk::ExternalIo* io;
  AVIOInterruptCB interrupt;
  codecsdk::ReadFailureCB readFailure;
};

// What IWMProfile::GetStream and IWMStreamConfig tell of one stream.
struct StreamConfig {
  GUID streamType;  // WMMEDIATYPE_Video or WMMEDIATYPE_Audio
  WORD streamNumber;
  WM_MEDIA_TYPE mediaType;  // the compressed format
};

class SyncReader {
 public:
  SyncReader();
  ~SyncReader();
  SyncReader(const SyncReader&) = delete;
  SyncReader& operator=(const SyncReader&) = delete;

  // The input's failures (see ExternalIoInput::Open); E_FAIL for a file
  // without an audio or video stream.
  [[nodiscard]] HRESULT Open(const wchar_t* path, const ByteSource& bytes);
  HRESULT Close();

  // File attributes (stream 0): "Duration" (QWORD, 100 ns units; how far
  // the packets reach when the file gives none, as a cut file); the
  // first video stream's "AspectRatioX" and "AspectRatioY" (DWORD) when the
  // file gives its pixel shape. ASF_E_NOTFOUND otherwise. With a null value
  // only the length is reported.
  [[nodiscard]] HRESULT GetAttributeByName(WORD* stream, const wchar_t* name, WMT_ATTR_DATATYPE* type, BYTE* value,
                                           WORD* length) const;

  [[nodiscard]] HRESULT GetStreamCount(DWORD* count) const;
  HRESULT GetStream(DWORD index, StreamConfig* config) const;

  // A selected stream is decoded and read; the others are skipped.
  [[nodiscard]] HRESULT SetStreamsSelected(WORD count, const WORD* streamNumbers,
                                           const WMT_STREAM_SELECTION* selections);
  // Takes "AllowInterlacedOutput" (BOOL): pictures keep their fields anyway.
  [[nodiscard]] HRESULT SetOutputSetting(DWORD output, const wchar_t* name, WMT_ATTR_DATATYPE type, const BYTE* value,
                                         WORD length);
  [[nodiscard]] HRESULT GetOutputCount(DWORD* count) const;
  // Video outputs offer NV12; audio outputs the stream's own rate and
  // channels, then 48 kHz stereo, both 16-bit PCM.
  [[nodiscard]] HRESULT GetOutputFormatCount(DWORD output, DWORD* count) const;
  HRESULT GetOutputFormat(DWORD output, DWORD format, WM_MEDIA_TYPE* type) const;
  // One of the offered formats; NS_E_INVALID_REQUEST for any other.
  [[nodiscard]] HRESULT SetOutputProps(DWORD output, const WM_MEDIA_TYPE& type);

  // Reading starts again at the key frame at or before start (100 ns
  // units); a duration of 0 reads to the end.
  [[nodiscard]] HRESULT SetRange(QWORD start, LONGLONG duration);
  // The next decoded sample of a selected stream; NS_E_NO_MORE_SAMPLES at
  // its end.
  [[nodiscard]] HRESULT GetNextSample(WORD streamNumber, std::shared_ptr<NssBuffer>* sample, QWORD* time,
                                      QWORD* duration);

 private:
  struct Output;

  QWORD Duration() const;
  QWORD MeasureDuration();
  Output* FindOutput(DWORD output) const;
  Output* FindStream(WORD streamNumber) const;
  [[nodiscard]] HRESULT ReadPacketFor(Output& output);

  std::unique_ptr<codecsdk::ExternalIoInput> input_;
  std::vector<std::unique_ptr<Output>> outputs_;
  QWORD measuredDuration_ = 0;
};

// The FFmpeg demuxer names the reader accepts.
inline constexpr const char* kAsfFormats = "asf";

[[nodiscard]] HRESULT WMCreateSyncReader(std::unique_ptr<SyncReader>& out);

}  // namespace platform::wmf
