#pragma once
// The reader of AVI files: the file's own RIFF parser, a video format of its
// own with the aspect and field-order rules of the formats AVI files carry,
// one AVI video decoder chosen by the stream's FourCC and proved on frame 0
// at open, and PCM audio served straight from the file's audio chunks.

#include <memory>
#include <span>
#include <vector>

#include "RovaReader/avi/AviVideoDecoder.h"
#include "RovaReader/avi/CAviParser.h"
#include "RovaReader/filereader/CFileReaderBase.h"
#include "RovaReaderControls.h"
#include "platform/com/ComPtr.h"

// A close keeps the decoder and the channel map until the next open
// replaces them.
class CAviReader final : public CFileReaderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CAviReader(IRovaLogger* logger) : CFileReaderBase(logger) {}

  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  // Always S_FALSE once the audio is there; delivered tells what came.
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;

  INT IsActive() noexcept override { return 1; }

 private:
  [[nodiscard]] HRESULT OpenFile(const wchar_t* path, UINT flags, platform::Event* cancel) override;
  void CloseFile() override;
  bool HasUsableStreams() const;
  [[nodiscard]] HRESULT CreateVideoInfo();
  [[nodiscard]] HRESULT CreateAudioInfo();
  [[nodiscard]] HRESULT PrepareDecoder();
  [[nodiscard]] bool ApplyFrameInfoHeader(std::span<const BYTE> frame);
  [[nodiscard]] HRESULT DeliverFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination);
  [[nodiscard]] HRESULT DecodeFrame(INT frame, const platform::codecsdk::McFrameDescriptor& destination,
                                    RovaTimeCode* timeCode);

  std::unique_ptr<CAviParser> parser_;
  std::vector<BYTE> readBuffer_;
  platform::ComPtr<IAviVideoDecoder> decoder_;
};
