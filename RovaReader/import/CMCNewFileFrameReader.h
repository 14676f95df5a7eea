#pragma once
// The import-API reader that addresses pictures by stream frame index: it
// decodes straight into the caller's frame, reads forward while requests
// move ahead by up to about three seconds, and seeks by index otherwise.

#include "RovaReader/import/CMCNewFileReaderBase.h"

class CMCNewFileFrameReader final : public CMCNewFileReaderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CMCNewFileFrameReader(IRovaLogger* logger) : CMCNewFileReaderBase(logger) {}

 protected:
  HRESULT ReadVideoFrame(INT streamFrame, const PictureDestination& destination, UINT flags) override;
  HRESULT ReadVideoFrameAtTime(INT64 time, const PictureDestination& destination, UINT flags,
                               INT64* deliveredTime) override;
  HRESULT ReadVideoKeyFrame(INT streamFrame, const PictureDestination& destination, UINT flags, INT* deliveredFrame,
                            INT64* deliveredTime) override;
  HRESULT MakeAudioSeekPosition(platform::codecsdk::ImportSeekRecord& record, INT64 position,
                                const AudioStream& stream) override;
  HRESULT ResetVideoState() override { return S_OK; }

 private:
  [[nodiscard]] HRESULT SeekToFrame(INT streamFrame, const PictureDestination& destination, INT* deliveredFrame,
                                    INT64* deliveredTime);
};
