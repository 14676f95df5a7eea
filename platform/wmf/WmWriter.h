#pragma once
// The Windows Media Format SDK's writer (IWMWriter with IWMWriterAdvanced2's
// input settings) over libavformat's asf muxer: every profile stream is
// one input, fed uncompressed (video as I420, audio as 16-bit PCM) and
// encoded by libavcodec (wmv2, wmav2). Sample times are 100 ns units.
// Threads: no lock; one thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "platform/wmf/NssBuffer.h"
#include "platform/wmf/WmProfile.h"

struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace platform::wmf {

class WmWriter {
 public:
  WmWriter();
  ~WmWriter();
  WmWriter(const WmWriter&) = delete;
  WmWriter& operator=(const WmWriter&) = delete;

  // Takes a copy of the profile's streams; each becomes an input with its
  // default uncompressed format. NS_E_INVALID_REQUEST while writing.
  [[nodiscard]] HRESULT SetProfile(const WmProfile& profile);
  HRESULT GetInputCount(DWORD* count) const;
  [[nodiscard]] HRESULT GetInputProps(DWORD input, WM_MEDIA_TYPE* type) const;
  // NS_E_INVALID_INPUT_FORMAT for a format the input cannot take: video
  // other than I420 of the stream's size, audio other than 16-bit PCM of
  // the stream's rate and channels.
  [[nodiscard]] HRESULT SetInputProps(DWORD input, const WM_MEDIA_TYPE& type);
  // "DeinterlaceMode" (DWORD) 1 puts libavfilter's yadif before the
  // encoder; "InterlacedCoding" (BOOL) is kept, the stand-in's encoder
  // codes progressive pictures either way.
  [[nodiscard]] HRESULT SetInputSetting(DWORD input, const wchar_t* name, WMT_ATTR_DATATYPE type, const BYTE* value,
                                        WORD length);
  [[nodiscard]] HRESULT SetOutputFilename(const wchar_t* path);
  // Creates the file and opens the encoders; the file's header follows
  // with the first picture, whose pixel aspect ratio it records.
  [[nodiscard]] HRESULT BeginWriting();
  HRESULT AllocateSample(DWORD size, std::shared_ptr<NssBuffer>* sample) const;
  // A video sample holds one whole I420 picture; its pixel aspect ratio
  // extension, when present, sets the stream's ratio from the first one.
  [[nodiscard]] HRESULT WriteSample(DWORD input, QWORD time, DWORD flags, NssBuffer& sample);
  // Flushes the encoders and finishes the file; the first failure met,
  // including write failures of earlier samples.
  [[nodiscard]] HRESULT EndWriting();

 private:
  struct Input;

  HRESULT Fail(HRESULT result);
  [[nodiscard]] HRESULT WriteHeader();
  [[nodiscard]] HRESULT WriteVideo(Input& input, QWORD time, NssBuffer& sample);
  HRESULT WriteAudio(Input& input, NssBuffer& sample);
  [[nodiscard]] HRESULT EncodeAudioFrame(Input& input, int samples);
  HRESULT Encode(Input& input, bool flush, AVFrame* frame);
  // yadif, one field rate in, one picture out per picture in; a null frame flushes.
  int OpenDeinterlacer(Input& input);
  [[nodiscard]] HRESULT Deinterlace(Input& input, AVFrame* frame);
  void Release();

  std::vector<std::unique_ptr<Input>> inputs_;
  std::wstring path_;
  AVFormatContext* output_ = nullptr;
  bool writing_ = false;
  bool headerWritten_ = false;
  // Audio coded before the first picture let the header be written.
  std::vector<AVPacket*> held_;
  HRESULT failure_ = S_OK;
};

[[nodiscard]] HRESULT WMCreateWriter(std::shared_ptr<WmWriter>& out);

}  // namespace platform::wmf
