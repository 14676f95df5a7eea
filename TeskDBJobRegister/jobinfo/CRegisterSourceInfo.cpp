#include "TeskDBJobRegister/jobinfo/CRegisterSourceInfo.h"

#include "TeskDBJobRegister/jobinfo/ListIndex.h"
#include "platform/com/Boundary.h"

namespace {

bool IsCompositeType(INT type) noexcept {
  return type >= TeskEncComposite_ImageFile && type <= TeskEncComposite_OtherMask;
}

}  // namespace

HRESULT CRegisterSourceInfo::Create(ITeskDBRegisterSourceInfo** out) noexcept {
  if (!out) return E_INVALIDARG;
  return platform::CreateComObject<CRegisterSourceInfo>(out, platform::NoInit{});
}

HRESULT CRegisterSourceInfo::SetInOut(INT64 in, INT64 out) noexcept {
  in_ = in;
  out_ = out;
  return S_OK;
}

HRESULT CRegisterSourceInfo::GetInOut(INT64* in, INT64* out) noexcept {
  if (!in || !out) return E_INVALIDARG;
  *in = in_;
  *out = out_;
  return S_OK;
}

HRESULT CRegisterSourceInfo::SetCrop(const _TeskEncCrop* crop) noexcept {
  if (!crop) return E_INVALIDARG;
  crop_ = *crop;
  return S_OK;
}

HRESULT CRegisterSourceInfo::GetCrop(_TeskEncCrop** crop) noexcept {
  if (!crop) return E_INVALIDARG;
  *crop = &crop_;
  return S_OK;
}

HRESULT CRegisterSourceInfo::SetAudioChannelMapping(const RovaAudioChannelMapping* mapping) noexcept {
  if (!mapping) return E_INVALIDARG;
  mapping_ = *mapping;
  return S_OK;
}

HRESULT CRegisterSourceInfo::GetAudioChannelMapping(RovaAudioChannelMapping** mapping) noexcept {
  if (!mapping) return E_INVALIDARG;
  *mapping = &mapping_;
  return S_OK;
}

HRESULT CRegisterSourceInfo::GetComposite(INT index, _TeskEncComposite** composite) noexcept {
  if (!composite || !IsListIndex(index, composites_.size())) return E_INVALIDARG;
  *composite = composites_[static_cast<std::size_t>(index)].get();
  return S_OK;
}

HRESULT CRegisterSourceInfo::AddComposite(const _TeskEncComposite* composite) noexcept {
  return AddCompositeWithTiming(composite, TESK_DEFAULT_COMPOSITE_TIMING);
}

HRESULT CRegisterSourceInfo::ClearComposites() noexcept {
  composites_.clear();
  return S_OK;
}

HRESULT CRegisterSourceInfo::GetCompositeWithTiming(INT index, _TeskEncComposite** composite, INT* timing) noexcept
    try {
  if (!composite || !timing || !IsListIndex(index, composites_.size())) return E_INVALIDARG;
  TeskEncCompositeWithTiming* record = composites_[static_cast<std::size_t>(index)].get();
  *composite = record;
  *timing = record->timing;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRegisterSourceInfo::AddCompositeWithTiming(const _TeskEncComposite* composite, INT timing) noexcept {
  if (!composite || !IsCompositeType(composite->type) || !FitsJobText(composite->path)) return E_INVALIDARG;
  return platform::GuardResult([&] {
    auto record = std::make_shared<TeskEncCompositeWithTiming>();
    static_cast<_TeskEncComposite&>(*record) = *composite;
    record->timing = timing;
    composites_.push_back(std::move(record));
    return S_OK;
  });
}

HRESULT CRegisterSourceInfo::GetThumbnail(INT index, _TeskEncThumbnail** thumbnail) noexcept {
  if (!thumbnail || !IsListIndex(index, thumbnails_.size())) return E_INVALIDARG;
  *thumbnail = thumbnails_[static_cast<std::size_t>(index)].get();
  return S_OK;
}

HRESULT CRegisterSourceInfo::AddThumbnail(const _TeskEncThumbnail* thumbnail) noexcept {
  if (!thumbnail || !FitsJobText(thumbnail->path)) return E_INVALIDARG;
  return platform::GuardResult([&] {
    thumbnails_.push_back(std::make_shared<_TeskEncThumbnail>(*thumbnail));
    return S_OK;
  });
}

HRESULT CRegisterSourceInfo::ClearThumbnails() noexcept {
  thumbnails_.clear();
  return S_OK;
}
