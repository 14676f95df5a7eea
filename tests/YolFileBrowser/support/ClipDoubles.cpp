/*
 * Makes clips that behave as a ClipDoubleSpec says. MakeClipDouble builds a real record, adds its
 * copy paths and wraps it in a ClipDouble, which answers some calls from the spec and leaves the
 * others to the record. RecordingClipOwner stands apart and notes the operations it receives.
 */
#include "ClipDoubles.h"

#include <stdexcept>

#include "common/clips/ClipSearchTexts.h"
#include "support/ClipInfoForwarder.h"

namespace {

using platform::ComPtr;
using platform::IidOf;

// Throws so that a test never goes on with a half-filled record.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw std::runtime_error("clip double setter failed");
}

// An interface not listed here gives nullopt: it cannot be switched off, and the query goes on to
// the record.
std::optional<ClipCompanion> CompanionOf(REFIID iid) {
  if (iid == IidOf<IYolClipAdditionalInfo>()) return ClipCompanion::Additional;
  if (iid == IidOf<IYolClipUserMovieChapterInfo>()) return ClipCompanion::UserChapters;
  if (iid == IidOf<IYolClipMedicalInfo>()) return ClipCompanion::Medical;
  if (iid == IidOf<IYolClipTagTextInfo>()) return ClipCompanion::TagText;
  if (iid == IidOf<IYolClipMultiChannelMovieInfo>()) return ClipCompanion::MultiChannel;
  if (iid == IidOf<IYolClipCopyInfo>()) return ClipCompanion::CopyInfo;
  if (iid == IidOf<IClipSearchTexts>()) return ClipCompanion::SearchTexts;
  return std::nullopt;
}

// A real record behind a face that hides the companions switched off.
class ClipDouble final : public ClipInfoForwarder<> {
 public:
  ClipDouble(ComPtr<IYolClipInfo> inner, ClipDoubleSpec spec)
      : ClipInfoForwarder(std::move(inner)), spec_(std::move(spec)) {}

  // Answers for the clip itself here, as the record would hand out its own pointer and so bypass
  // the values of the spec.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    if (!out) return E_POINTER;
    if (iid == IidOf<IUnknown>() || iid == IidOf<IYolClipInfo>()) {
      *out = static_cast<IYolClipInfo*>(this);
      AddRef();
      return S_OK;
    }
    const std::optional<ClipCompanion> companion = CompanionOf(iid);
    if (companion && spec_.absent.contains(*companion)) return E_NOINTERFACE;
    return inner_->QueryInterface(iid, out);
  }

  void* GetOwner() noexcept override { return spec_.owner; }
  LONG GetCheckSum() noexcept override { return spec_.checkSum; }
  HRESULT GetRecordDate(SYSTEMTIME* date) noexcept override {
    // A raw date is passed on unchecked, so a test can supply one that is not a valid date.
    if (!spec_.rawRecordDate) return inner_->GetRecordDate(date);
    *date = *spec_.rawRecordDate;
    return S_OK;
  }
  DWORD GetClipCaps() noexcept override { return spec_.caps; }

 private:
  ClipDoubleSpec spec_;
};

}  // namespace

ComPtr<IYolClipInfo> MakeClipDouble(const ClipDoubleSpec& spec) {
  ComPtr<IYolClipInfo> record = MakeSortClip(spec.record);
  const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(record.Get());
  // The paths go in before the wrapping, while the record is at hand for its setter.
  for (const std::wstring& path : spec.copyPaths) Check(filler->AddCopyPath(path.c_str()));
  return ComPtr<IYolClipInfo>(new ClipDouble(std::move(record), spec));
}

HRESULT RecordingClipOwner::Record(const char* operation, const YolClipInfoList& clips, BOOL set, DWORD mask) {
  Call call{operation, {}, set, mask};
  // A null clip is noted as -1 and keeps its place: a clip with checksum 7 followed by null gives
  // 7, -1.
  for (const auto& clip : clips) call.checkSums.push_back(clip ? clip->GetCheckSum() : -1);
  calls.push_back(std::move(call));
  // The call is noted even when the preset result is a failure.
  return result;
}
