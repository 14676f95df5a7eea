#pragma once
// One source of a job: its file, IN and OUT, crop, audio channel map,
// composites and thumbnail requests.

#include <memory>
#include <vector>

#include "TeskDBJobRegister/jobinfo/JobText.h"
#include "platform/com/ServerObject.h"

class CRegisterSourceInfo final
    : public platform::ServerObject<ITeskDBRegisterSourceInfo, ITeskDBRegisterSourceCropInfo,
                                    ITeskDBRegisterSourceAudioChannelMappingInfo, ITeskDBRegisterSourceCompositeInfo,
                                    ITeskDBRegisterSourceCompositeWithTimingInfo, ITeskDBRegisterSourceThumbnailInfo> {
 public:
  [[nodiscard]] static HRESULT Create(ITeskDBRegisterSourceInfo** out) noexcept;

  HRESULT SetFilePath(LPCWSTR path) noexcept override { return path_.Set(path); }
  LPCWSTR GetFilePath() noexcept override { return path_.Get(); }
  HRESULT SetInOut(INT64 in, INT64 out) noexcept override;
  HRESULT GetInOut(INT64* in, INT64* out) noexcept override;

  HRESULT SetCrop(const _TeskEncCrop* crop) noexcept override;
  HRESULT GetCrop(_TeskEncCrop** crop) noexcept override;

  HRESULT SetAudioChannelMapping(const RovaAudioChannelMapping* mapping) noexcept override;
  HRESULT GetAudioChannelMapping(RovaAudioChannelMapping** mapping) noexcept override;

  INT GetCompositeCount() noexcept override { return static_cast<INT>(composites_.size()); }
  HRESULT GetComposite(INT index, _TeskEncComposite** composite) noexcept override;
  HRESULT AddComposite(const _TeskEncComposite* composite) noexcept override;
  HRESULT ClearComposites() noexcept override;
  HRESULT GetCompositeWithTiming(INT index, _TeskEncComposite** composite, INT* timing) noexcept override;
  HRESULT AddCompositeWithTiming(const _TeskEncComposite* composite, INT timing) noexcept override;

  INT GetThumbnailCount() noexcept override { return static_cast<INT>(thumbnails_.size()); }
  HRESULT GetThumbnail(INT index, _TeskEncThumbnail** thumbnail) noexcept override;
  HRESULT AddThumbnail(const _TeskEncThumbnail* thumbnail) noexcept override;
  HRESULT ClearThumbnails() noexcept override;

 private:
  JobText path_;
  // Both times stay -1 until SetInOut, which does not check them; WriteSource puts them into the
  // row as they are.
  INT64 in_ = -1;
  INT64 out_ = -1;
  _TeskEncCrop crop_;
  // Value-initialised, so the getter has defined contents to hand out before a mapping is set.
  // WriteFilter takes a mode of 0 as no mapping.
  RovaAudioChannelMapping mapping_{};
  // Each record is allocated on its own, so that a pointer handed out stays
  // valid while the list grows.
  std::vector<std::shared_ptr<TeskEncCompositeWithTiming>> composites_;
  // Allocated one by one for the same reason as composites_.
  std::vector<std::shared_ptr<_TeskEncThumbnail>> thumbnails_;
};
