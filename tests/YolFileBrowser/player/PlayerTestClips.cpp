/*
 * Builds clip records for player tests and wraps them so that chosen interfaces look absent.
 * MakePlayerClip fills a new record through its setter interface and can empty the in/out sets it
 * finds through InOutSetsOf; HideClipFaces puts a FacedClip over such a record. A query reaches
 * FacedClip first, which answers for its own identity, refuses the hidden ids and passes the rest
 * to the wrapped clip. The chapter calls work on a pointer that QueryInterface stores, so the
 * chapter face must be queried before they are used.
 */
#include "PlayerTestClips.h"

#include "common/clips/CClipInfoEntry.h"
#include "platform/com/ComObject.h"
#include "support/ClipInfoForwarder.h"

namespace {

using platform::ComPtr;
using platform::IidOf;

// With IYolClipUserMovieChapterInfo2 hidden, the clip's chapters are given
// through the face itself, so that the second face cannot be reached from
// them either.
class FacedClip final : public ClipInfoForwarder<IYolClipUserMovieChapterInfo> {
 public:
  FacedClip(ComPtr<IYolClipInfo> inner, std::set<GUID> hidden, IUnknown* owner)
      : ClipInfoForwarder(std::move(inner)), hidden_(std::move(hidden)), owner_(owner) {}

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    if (!out) return E_POINTER;
    // Both ids are answered by the wrapper itself. Passing IUnknown on to inner_ would hand out
    // the wrapped object, whose own QueryInterface knows nothing of hidden_.
    if (iid == IidOf<IUnknown>() || iid == IidOf<IYolClipInfo>()) {
      *out = static_cast<IYolClipInfo*>(this);
      AddRef();
      return S_OK;
    }
    // Tested before the chapter case below, so hiding both chapter interfaces refuses both.
    if (hidden_.contains(iid)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    if (iid == IidOf<IYolClipUserMovieChapterInfo>() && hidden_.contains(IidOf<IYolClipUserMovieChapterInfo2>())) {
      chapters_ = platform::QueryAs<IYolClipUserMovieChapterInfo>(inner_.Get());
      *out = static_cast<IYolClipUserMovieChapterInfo*>(this);
      AddRef();
      return S_OK;
    }
    return inner_->QueryInterface(iid, out);
  }

  HRESULT Clear() noexcept override { return chapters_->Clear(); }
  HRESULT Add(LPCWSTR stillPath, LONG channel, LONG time) noexcept override {
    return chapters_->Add(stillPath, channel, time);
  }
  HRESULT Remove(LPCWSTR stillPath, LONG channel, LONG time) noexcept override {
    return chapters_->Remove(stillPath, channel, time);
  }
  ULONG GetCount() noexcept override { return chapters_->GetCount(); }
  HRESULT Get(ULONG index, LPCWSTR* stillPath, LONG* channel, LONG* time) noexcept override {
    return chapters_->Get(index, stillPath, channel, time);
  }
  HRESULT Clone(void** copy) noexcept override { return chapters_->Clone(copy); }
  HRESULT CopyTo(IYolClipUserMovieChapterInfo* destination) noexcept override { return chapters_->CopyTo(destination); }

  void* GetOwner() noexcept override { return owner_; }

 private:
  std::set<GUID> hidden_;
  // Held without a reference, so the caller must keep the owner alive for as long as GetOwner's
  // answer is used.
  IUnknown* owner_;
  ComPtr<IYolClipUserMovieChapterInfo> chapters_;
};

}  // namespace

ComPtr<IYolClipInfo> MakePlayerClip(const std::wstring& projectPath, const GUID& importer, bool clearInOut) {
  ComPtr<IYolClipInfo> clip;
  if (FAILED(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()))) return {};
  auto setter = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  // A failing step gives an empty pointer instead of a half-filled clip, which tests can check
  // for.
  if (FAILED(setter->SetProjectPath(projectPath.c_str())) || FAILED(setter->SetImporter(L"Test importer", &importer)))
    return {};
  if (clearInOut) {
    auto presets = InOutSetsOf(clip.Get());
    for (LONG set = 0; set < kClipInOutPresetCount; ++set)
      if (FAILED(presets->ClearPreset(set))) return {};
  }
  return clip;
}

ComPtr<IYolClipUserMovieInOutPresetInfo> InOutSetsOf(IYolClipInfo* clip) {
  const auto current = platform::QueryAs<IYolClipUserMovieInOutInfo>(clip);
  return current ? platform::QueryAs<IYolClipUserMovieInOutPresetInfo>(current.Get()) : nullptr;
}

ComPtr<IYolClipInfo> HideClipFaces(ComPtr<IYolClipInfo> clip, std::set<GUID> hidden, IUnknown* owner) {
  return ComPtr<IYolClipInfo>(new FacedClip(std::move(clip), std::move(hidden), owner));
}
