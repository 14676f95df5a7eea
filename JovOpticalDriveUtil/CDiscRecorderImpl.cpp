/*
 * Wraps one optical recorder and turns its HRESULT calls into the 1 or 0, text and numbers that
 * callers read. Initialize comes first: it obtains the recorder and caches its profiles and volume
 * paths, which later lookups read without asking the drive again. Calls that do reach the drive go
 * through Succeeded, directly or by way of Text, so result_ keeps the code of the latest one.
 */
#include <algorithm>

#include "JovOpticalDriveUtil/CDiscRecorder.h"

namespace {

// CD-R, CD-RW, DVD-R, DVD-RAM, DVD-RW, DVD-R dual layer, DVD+RW, DVD+R,
// their dual-layer forms, BD-R, BD-RE, HD DVD-RAM.
bool IsWritableProfile(LONG profile) {
  // Both ends of a range count: 0x11 and 0x16 pass, while 0x10 and 0x40 lie just outside and are
  // refused.
  return profile == 0x09 || profile == 0x0A || (profile >= 0x11 && profile <= 0x16) || profile == 0x1A ||
         profile == 0x1B || profile == 0x2A || profile == 0x2B || (profile >= 0x41 && profile <= 0x43) ||
         profile == 0x52;
}

}  // namespace

// Accepts 1 to 63 characters; an empty name is refused before the characters are looked at.
bool IsValidClientName(const std::wstring& name) {
  if (name.empty() || name.size() > 63) return false;
  return std::all_of(name.begin(), name.end(), [](wchar_t c) {
    // Plain ASCII ranges, so the locale has no say and an accented letter is refused.
    const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
    return plain || std::wstring_view(L" ,-.:;_").find(c) != std::wstring_view::npos;
  });
}

// Stops at the first failure and leaves its code in result_. The id is stored before anything can
// fail, and FormatOpticalMedia later uses it as the device to format.
HRESULT CDiscRecorderImpl::Initialize(const std::wstring& uniqueId) {
  uniqueId_ = uniqueId;
  result_ = platform::imapi::CurrentProvider().InitializeDiscRecorder(uniqueId, recorder_);
  if (FAILED(result_)) return result_;
  result_ = recorder_->SupportedProfiles(profiles_);
  if (FAILED(result_)) return result_;
  result_ = recorder_->VolumePathNames(volumePaths_);
  return result_;
}

// One writable profile is enough; an empty list gives 0.
int CDiscRecorderImpl::CanWrite() const {
  return std::any_of(profiles_.begin(), profiles_.end(), IsWritableProfile) ? 1 : 0;
}

int CDiscRecorderImpl::Succeeded(HRESULT result) {
  result_ = result;
  return SUCCEEDED(result) ? 1 : 0;
}

int CDiscRecorderImpl::AcquireExclusiveAccess(bool force, const std::wstring& clientName) {
  // A refusal here returns 0 without touching result_, which then still holds the code of an
  // earlier call.
  if (!recorder_ || !IsValidClientName(clientName)) return 0;
  return Succeeded(recorder_->AcquireExclusiveAccess(force, clientName));
}

int CDiscRecorderImpl::ReleaseExclusiveAccess() {
  return recorder_ ? Succeeded(recorder_->ReleaseExclusiveAccess()) : 0;
}

std::wstring CDiscRecorderImpl::GetExclusiveAccessOwner() {
  return Text(&platform::imapi::DiscRecorder::ExclusiveAccessOwner);
}

int CDiscRecorderImpl::EjectMedia() { return recorder_ ? Succeeded(recorder_->EjectMedia()) : 0; }
int CDiscRecorderImpl::CloseTray() { return recorder_ ? Succeeded(recorder_->CloseTray()) : 0; }
int CDiscRecorderImpl::EnableMcn() { return recorder_ ? Succeeded(recorder_->EnableMcn()) : 0; }
int CDiscRecorderImpl::DisableMcn() { return recorder_ ? Succeeded(recorder_->DisableMcn()) : 0; }

LONG CDiscRecorderImpl::GetLegacyDeviceNumber() {
  LONG number = 0;
  // A failed call may have left something in number, so it is set back to 0.
  if (recorder_ && !Succeeded(recorder_->LegacyDeviceNumber(number))) number = 0;
  return number;
}

std::wstring CDiscRecorderImpl::GetProductId() { return Text(&platform::imapi::DiscRecorder::ProductId); }
std::wstring CDiscRecorderImpl::GetProductRevision() { return Text(&platform::imapi::DiscRecorder::ProductRevision); }
std::wstring CDiscRecorderImpl::GetVendorId() { return Text(&platform::imapi::DiscRecorder::VendorId); }
std::wstring CDiscRecorderImpl::GetVolumeName() { return Text(&platform::imapi::DiscRecorder::VolumeName); }

// An index past the end gives an empty path, so asking for path 0 of a recorder without volumes is
// allowed.
std::wstring CDiscRecorderImpl::GetVolumePath(size_t index) const {
  return index < volumePaths_.size() ? volumePaths_[index] : std::wstring();
}

LONG CDiscRecorderImpl::GetProfile(size_t index) const { return index < profiles_.size() ? profiles_[index] : 0; }

// Shared body of the text getters: the member pointer selects the property. Without a recorder, or
// after a failed call, the text is empty, never half filled.
std::wstring CDiscRecorderImpl::Text(HRESULT (platform::imapi::DiscRecorder::*getter)(std::wstring&)) {
  std::wstring text;
  if (recorder_ && !Succeeded(((*recorder_).*getter)(text))) text.clear();
  return text;
}
