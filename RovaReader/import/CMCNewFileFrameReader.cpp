/*
 * Reads pictures by index, by time or at a key frame from the video stream the base class opened,
 * and places audio seeks by sample index. nextFrame_ ties the paths together: it is the index that
 * the stream's next GetNext delivers, or -1 when that is unknown, which forces a seek. SeekToFrame
 * sets it, ReadVideoFrame moves it on, and a failed read or a seek by time clears it. Running off
 * the end of the stream gives a black picture with S_FALSE, not an error.
 */
#include "RovaReader/import/CMCNewFileFrameReader.h"

#include "RovaReader/delivery/TickScale.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"

using platform::codecsdk::ImportDecodeRequest;
using platform::codecsdk::ImportFrameInfo;
using platform::codecsdk::ImportSeekRecord;

namespace {

constexpr INT64 kTicksPerSecond = 27000000;
// A failed seek this close to the end stands for the end of the stream.
constexpr INT kNearEndFrames = 15;

}  // namespace

HRESULT CMCNewFileFrameReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  const CRovaLog log(logger);
  log.Info(L"CMCNewFileFrameReader::CreateInstance()");
  const HRESULT hr = platform::CreateComObject<CMCNewFileFrameReader>(out, platform::NoInit{}, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new CMCNewFileFrameReader() exception");
  return hr;
}

HRESULT CMCNewFileFrameReader::ReadVideoFrame(INT streamFrame, const PictureDestination& destination, UINT flags) {
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination.planes);
  }
  const UINT64 rate = NominalRate();
  const double numerator = static_cast<double>(rate & 0xFFFFFFFFu);
  const double denominator = static_cast<double>(rate >> 32);
  // The low half of the rate is the numerator: 30000/1001 gives 89.91 + 0.5, cut to a window of 90
  // pictures. Without a rate the window is 0, and only a request for exactly nextFrame_ reads on.
  const INT window = denominator ? static_cast<INT>(numerator * 3.0 / denominator + 0.5) : 0;
  if (nextFrame_ == -1 || streamFrame < nextFrame_ || streamFrame - nextFrame_ > window) {
    return SeekToFrame(streamFrame, destination, nullptr, nullptr);
  }
  // The pictures stepped over are decoded but never converted.
  const ImportDecodeRequest request{1, &destination.planes, nullptr, nullptr, destination.loan};
  const ImportDecodeRequest passOver{1, nullptr, nullptr};
  // With nextFrame_ at 100 and a request for 103, pictures 100 to 102 go by and 103 alone is
  // written to the destination.
  for (INT frame = nextFrame_; frame <= streamFrame; ++frame) {
    ImportFrameInfo info;
    int result = 0;
    {
      CSlowCallLogger timer(log_.Get(), L"mfimportStreamGetNext()");
      result = videoStream_->GetNext(frame == streamFrame ? request : passOver, info);
    }
    if (result == 0) continue;
    // Cleared before the retry below, so that the repeated call takes the seek branch and cannot
    // enter this loop again.
    nextFrame_ = -1;
    if (result == platform::codecsdk::kImportEndOfStream) {
      log_.Warn(L"mfimportStreamSeek(%d) failed : %d (EOS detected). fill black", streamFrame, result);
      return PaintBlackAtTheEnd(destination.planes);
    }
    log_.Warn(L"mfimportStreamGetNext(%d) failed : %d. retry mfimportStreamSeek()", streamFrame, result);
    return ReadVideoFrame(streamFrame, destination, flags);
  }
  nextFrame_ = streamFrame + 1;
  return S_OK;
}

HRESULT CMCNewFileFrameReader::SeekToFrame(INT streamFrame, const PictureDestination& destination, INT* deliveredFrame,
                                           INT64* deliveredTime) {
  const ImportDecodeRequest request{1, &destination.planes, nullptr, nullptr, destination.loan};
  ImportSeekRecord record{streamFrame, platform::codecsdk::kImportSeekIndex};
  ImportFrameInfo info;
  int result = 0;
  {
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamSeek()");
    result = videoStream_->Seek(record, &request, &info);
  }
  if (result != 0) {
    nextFrame_ = -1;
    // With 300 pictures, a failed seek to 286 (14 left) or beyond counts as the end, while one to
    // 285 is an error.
    if (result == platform::codecsdk::kImportEndOfStream || totalFrames_ - streamFrame < kNearEndFrames) {
      log_.Warn(L"mfimportStreamSeek(%d) failed : %d (EOS detected or almost EOS). fill black", streamFrame, result);
      return PaintBlackAtTheEnd(destination.planes);
    }
    log_.Error(L"mfimportStreamSeek(%d) failed : %d.", streamFrame, result);
    return E_FAIL;
  }
  if (!auxParsed_) ParseFrameAuxInfo();
  nextFrame_ = streamFrame + 1;
  if (deliveredFrame) *deliveredFrame = streamFrame;
  if (deliveredTime) *deliveredTime = info.timeStamp - startTime_;
  return S_OK;
}

HRESULT CMCNewFileFrameReader::ReadVideoFrameAtTime(INT64 time, const PictureDestination& destination, UINT,
                                                    INT64* deliveredTime) {
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination.planes);
  }
  const ImportDecodeRequest request{1, &destination.planes, nullptr, nullptr, destination.loan};
  // seekBase_ is 0 when the stream seeks by its own time stamps, else its start time. With a start
  // and base of 2700000 ticks, time 29700000 seeks to 27000000.
  ImportSeekRecord record{time - seekBase_, platform::codecsdk::kImportSeekTime};
  ImportFrameInfo info;
  int result = 0;
  {
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamSeek()");
    result = videoStream_->Seek(record, &request, &info);
  }
  // A seek by time does not tell the index it landed on, so the next read by index has to seek.
  nextFrame_ = -1;
  if (result != 0) {
    if (result == platform::codecsdk::kImportEndOfStream) {
      log_.Warn(L"mfimportStreamSeek(%I64d) failed : %d (EOS detected or almost EOS). fill black", time, result);
      return PaintBlackAtTheEnd(destination.planes);
    }
    log_.Error(L"mfimportStreamSeek(%I64d) failed : %d.", time, result);
    return E_FAIL;
  }
  if (!auxParsed_) ParseFrameAuxInfo();
  if (deliveredTime) *deliveredTime = info.timeStamp - startTime_;
  return S_OK;
}

HRESULT CMCNewFileFrameReader::ReadVideoKeyFrame(INT streamFrame, const PictureDestination& destination, UINT,
                                                 INT* deliveredFrame, INT64* deliveredTime) {
  if (IsPlaceholderVideo()) {
    return PaintBlack(destination.planes);
  }
  // This seek decodes nothing; it is made for the position it leaves in the record, the key
  // frame's index. If it fails, the requested picture itself is delivered.
  ImportSeekRecord record{streamFrame, platform::codecsdk::kImportPositionIndex};
  int result = 0;
  {
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamSeek()");
    result = videoStream_->Seek(record, nullptr, nullptr);
  }
  const INT key = result == 0 ? static_cast<INT>(record.position) : streamFrame;
  return SeekToFrame(key, destination, deliveredFrame, deliveredTime);
}

HRESULT CMCNewFileFrameReader::MakeAudioSeekPosition(ImportSeekRecord& record, INT64 position,
                                                     const AudioStream& stream) {
  record.mode = platform::codecsdk::kImportSeekIndex;
  // Adds the samples before the stream's start when its seeks count from zero time: a start of
  // 2700000 ticks with base 0 adds 4800 samples at 48 kHz. With the base equal to the start
  // nothing is added.
  record.position =
      position + ScaleTicks(stream.startTime - stream.seekBase, stream.audioInfo->GetSamplesPerSec(), kTicksPerSecond);
  return S_OK;
}
