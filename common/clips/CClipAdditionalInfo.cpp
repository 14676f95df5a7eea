#include "common/clips/CClipAdditionalInfo.h"

#include <utility>

#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutValue.h"

HRESULT CreateClipAdditionalInfo(IYolClipAdditionalInfo** info) noexcept {
  return platform::CreateComObject<CClipAdditionalInfo>(info, platform::NoInit{});
}

HRESULT CreateClipAdditionalInfo(IYolClipAdditionalInfo** info, const ClipDetailLink& details) noexcept {
  if (!details.source) return E_INVALIDARG;
  return platform::CreateComObject<CClipAdditionalInfo>(info, platform::NoInit{}, details);
}

// Every list of a new object holds a placeholder until a range is added or
// the list is cleared.
CClipAdditionalInfo::CClipAdditionalInfo() = default;

CClipAdditionalInfo::CClipAdditionalInfo(const ClipDetailLink& details) : CClipAdditionalInfo() {
  details_ = details;
  detailsPending_.store(true, std::memory_order_release);
}

// The chapters and ranges are added as a load adds them, through the
// setters, so that lists, placeholders and the search text end as they
// would have at the object's making. A load that finds no memory for one of
// them leaves the object as it was, its link kept.
void CClipAdditionalInfo::LoadDeferredDetails() {
  const std::lock_guard hold(detailsLock_);
  // The caller that fills the details comes back here through the setters.
  if (!details_.source) return;
  LoadLinkedDetails(
      details_, [&](const ClipDetails& details) { AddDeferredDetails(details); },
      [](ClipDetails& details) {
        (void)std::exchange(details.userChapters, {});
        (void)std::exchange(details.sceneChapters, {});
        (void)std::exchange(details.inOuts, {});
      },
      [&] { DropDeferredDetails(); });
  detailsPending_.store(false, std::memory_order_release);
}

void CClipAdditionalInfo::AddDeferredDetails(const ClipDetails& details) {
  for (const ClipDetails::UserChapter& c : details.userChapters)
    FailLoadWithoutMemory(Add(c.stillPath.c_str(), c.channel, c.time, c.time27MHz, c.comment.c_str()));
  for (const ClipDetails::Chapter& c : details.sceneChapters)
    FailLoadWithoutMemory(AddSceneChapter(c.stillPath.c_str(), &c.time));
  // The stored rows are the lists, as a reload of the ranges reads them: a
  // list emptied before it was stored has no rows and loads empty, and a
  // placeholder was stored as a row of its own.
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) FailLoadWithoutMemory(ClearPreset(preset));
  for (const ClipDetails::InOut& r : details.inOuts)
    FailLoadWithoutMemory(AddPresetInOut(r.preset, r.track, r.in, r.out, r.in27MHz, r.out27MHz, r.inStillPath.c_str(),
                                         r.outStillPath.c_str(), r.overlayParam.c_str()));
}

// While the details are pending none of them is set (whatever reads or
// changes one loads them first): the lists are those of a new object.
void CClipAdditionalInfo::DropDeferredDetails() noexcept {
  CAutoLock hold(&lock_);
  userChapters_.clear();
  sceneChapters_.clear();
  searchText_.clear();
  for (InOutList& list : inOuts_) list.clear();
  onlyPlaceholder_.fill(true);
}

HRESULT CClipAdditionalInfo::LoadDetails() noexcept try {
  Details();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CClipAdditionalInfo::GetClipValid() noexcept {
  CAutoLock hold(&lock_);
  return clipValid_;
}

HRESULT CClipAdditionalInfo::SetClipValid(LONG valid) noexcept {
  CAutoLock hold(&lock_);
  clipValid_ = valid;
  return S_OK;
}

LONG CClipAdditionalInfo::GetHideFlag() noexcept { return hideFlag_.load(); }

HRESULT CClipAdditionalInfo::SetHideFlag(LONG hide) noexcept {
  CAutoLock hold(&lock_);
  hideFlag_ = hide;
  return S_OK;
}

LPCWSTR CClipAdditionalInfo::GetSingleThumbnail() noexcept {
  CAutoLock hold(&lock_);
  return singleThumbnail_.c_str();
}

HRESULT CClipAdditionalInfo::SetSingleThumbnail(LPCWSTR path) noexcept { return SetText(singleThumbnail_, path); }

LPCWSTR CClipAdditionalInfo::GetMultipleThumbnail() noexcept {
  CAutoLock hold(&lock_);
  return multipleThumbnail_.c_str();
}

HRESULT CClipAdditionalInfo::SetMultipleThumbnail(LPCWSTR path) noexcept { return SetText(multipleThumbnail_, path); }

LPCWSTR CClipAdditionalInfo::GetExtraText() noexcept {
  CAutoLock hold(&lock_);
  return extraText_.c_str();
}

HRESULT CClipAdditionalInfo::SetExtraText(LPCWSTR text) noexcept {
  if (!text) return E_POINTER;
  return SetText(extraText_, text);
}

DWORD CClipAdditionalInfo::GetLabel() noexcept {
  CAutoLock hold(&lock_);
  return label_;
}

HRESULT CClipAdditionalInfo::SetLabel(DWORD label) noexcept {
  CAutoLock hold(&lock_);
  label_ = label;
  return S_OK;
}

DWORD CClipAdditionalInfo::GetSpecialLabel() noexcept {
  CAutoLock hold(&lock_);
  return specialLabel_;
}

HRESULT CClipAdditionalInfo::SetSpecialLabel(DWORD label) noexcept {
  CAutoLock hold(&lock_);
  specialLabel_ = label;
  return S_OK;
}

HRESULT CClipAdditionalInfo::GetRegisterDate(SYSTEMTIME* date) noexcept {
  CAutoLock hold(&lock_);
  if (!registerDate_) return E_FAIL;
  return platform::WriteOut(date, *registerDate_);
}

HRESULT CClipAdditionalInfo::SetRegisterDate(const SYSTEMTIME* date) noexcept {
  if (!date) return E_POINTER;
  CAutoLock hold(&lock_);
  registerDate_ = *date;
  return S_OK;
}

LONG CClipAdditionalInfo::GetPosterFrame() noexcept {
  CAutoLock hold(&lock_);
  return posterFrame_;
}

HRESULT CClipAdditionalInfo::SetPosterFrame(LONG frame) noexcept {
  CAutoLock hold(&lock_);
  posterFrame_ = frame;
  return S_OK;
}

LPCWSTR CClipAdditionalInfo::GetComment() noexcept {
  CAutoLock hold(&lock_);
  return comment_.c_str();
}

HRESULT CClipAdditionalInfo::SetComment(LPCWSTR comment) noexcept { return SetText(comment_, comment); }

HRESULT CClipAdditionalInfo::SetText(std::wstring& field, LPCWSTR value) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    field = value ? value : L"";
    return S_OK;
  });
}

HRESULT CClipAdditionalInfo::Clone(IYolClipAdditionalInfo** copy) noexcept {
  if (!copy) return E_POINTER;
  platform::ComPtr<IYolClipAdditionalInfo> made;
  HRESULT hr = CreateClipAdditionalInfo(made.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = CopyTo(made.Get());
  if (SUCCEEDED(hr)) *copy = made.Detach();
  return hr;
}

// The values are taken under the lock and written after it is left: the
// destination's setters take the destination's lock, and the texts must not
// change while they are copied.
HRESULT CClipAdditionalInfo::CopyTo(IYolClipAdditionalInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  return platform::GuardResult([&] {
    struct {
      LONG clipValid, hideFlag;
      std::wstring singleThumbnail, multipleThumbnail, extraText;
      DWORD label, specialLabel;
      LONG posterFrame;
      std::wstring comment;
      std::optional<SYSTEMTIME> registerDate;
    } v;
    {
      CAutoLock hold(&lock_);
      v = {clipValid_, hideFlag_,     singleThumbnail_, multipleThumbnail_, extraText_,
           label_,     specialLabel_, posterFrame_,     comment_,           registerDate_};
    }

    HRESULT hr = destination->SetClipValid(v.clipValid);
    if (SUCCEEDED(hr)) hr = destination->SetHideFlag(v.hideFlag);
    if (SUCCEEDED(hr)) hr = destination->SetSingleThumbnail(v.singleThumbnail.c_str());
    if (SUCCEEDED(hr)) hr = destination->SetMultipleThumbnail(v.multipleThumbnail.c_str());
    if (SUCCEEDED(hr)) hr = destination->SetExtraText(v.extraText.c_str());
    if (SUCCEEDED(hr)) hr = destination->SetLabel(v.label);
    if (SUCCEEDED(hr)) hr = destination->SetSpecialLabel(v.specialLabel);
    if (SUCCEEDED(hr)) hr = destination->SetPosterFrame(v.posterFrame);
    if (SUCCEEDED(hr)) hr = destination->SetComment(v.comment.c_str());
    if (SUCCEEDED(hr) && v.registerDate) hr = destination->SetRegisterDate(&*v.registerDate);
    return hr;
  });
}
