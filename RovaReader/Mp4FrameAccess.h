#pragma once
// Frame-addressed pictures of an MP4 file's first decodable video stream:
// requests close after the last one decode forward, any other request
// seeks to the sync sample the picture depends on and decodes to it. One
// thread at a time; the decoder's thread pulls samples only while a request
// here waits for it.

#include <memory>

#include "RovaReader/FrameIndexMap.h"
#include "RovaReader/MCLLVideoDecoder.h"
#include "common/CMCExtIO.h"
#include "platform/codecsdk/Mp4Demux.h"
#include "platform/codecsdk/Mp4StreamParser.h"
#include "platform/com/ComPtr.h"

class Mp4FrameAccess {
 public:
  // ROVA_E_NOT_SUPPORTED when the file has no video stream with a decoder.
  static HRESULT Open(const wchar_t* path, UINT flags, IRovaLogger* logger, std::unique_ptr<Mp4FrameAccess>& out);
  ~Mp4FrameAccess();
  Mp4FrameAccess(const Mp4FrameAccess&) = delete;
  Mp4FrameAccess& operator=(const Mp4FrameAccess&) = delete;

  INT TotalFrames() const { return totalFrames_; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) { return decoder_->GetVideoInfo(out); }
  // The picture of presented frame index, FourCC 0 for the decoder's own.
  HRESULT GetFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination);

 private:
  class SampleSource;

  Mp4FrameAccess(IRovaLogger* logger);
  HRESULT SeekAndDecode(INT containerIndex, UINT fourCC, IRovaVideoFrame* destination);

  CRovaLog log_;
  CMCExtIO io_;
  std::unique_ptr<platform::codecsdk::Mp4StreamParser> parser_;
  platform::ComPtr<SampleSource> source_;
  platform::ComPtr<IMCLLVideoDecoder> decoder_;
  FrameIndexMap map_{0, std::nullopt, 0};
  UINT64 rate_ = 0;
  INT totalFrames_ = 0;
  // The container index the decoder delivers next; -1 unknown.
  INT next_ = -1;
};
