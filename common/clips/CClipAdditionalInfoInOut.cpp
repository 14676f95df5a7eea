// The six in/out lists of a clip's additional information: list 0, the plain
// in/out list, and the presets 1 to 5.

#include <algorithm>
#include <cstring>

#include "common/clips/CClipAdditionalInfo.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

namespace {

// With six lists, 0 to 5 pass and -1 or 6 is refused. The preset methods check this before they
// cast the number to an array index.
bool IsPreset(LONG preset) { return preset >= 0 && preset < kClipInOutPresetCount; }

// Copies text into the caller's buffer when it fits with its terminator and
// reports its length; otherwise reports the capacity it needs.
void CopyOut(const std::wstring& text, LPWSTR buffer, ULONG* length) {
  // Without a buffer the text is skipped and *length is neither read nor written, so length may be
  // null then.
  if (!buffer) return;
  // A text of 5 characters with *length 6 is copied and reports 5; with *length 5 nothing is
  // written and 6 is reported. A result below the capacity passed in therefore means that the text
  // was copied.
  if (text.size() < *length) {
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<ULONG>(text.size());
  } else {
    *length = static_cast<ULONG>(text.size() + 1);
  }
}

}  // namespace

// Gives the list as readers see it: while the preset's flag is set, that is one shared constant
// entry of -1 values, whatever the stored list holds. The result is a reference, so callers keep
// lock_ while they use it.
const CClipAdditionalInfo::InOutList& CClipAdditionalInfo::InOutsOf(LONG preset) const {
  static const InOutList placeholder{InOut{-1, -1, -1, -1, -1, {}, {}, {}}};
  const auto index = static_cast<std::size_t>(preset);
  return onlyPlaceholder_[index] ? placeholder : inOuts_[index];
}

// Gives the list for changing. The placeholder is first written into the preset's own list, since
// the shared constant cannot be changed.
CClipAdditionalInfo::InOutList& CClipAdditionalInfo::StoredInOutsOf(LONG preset) {
  const auto index = static_cast<std::size_t>(preset);
  if (onlyPlaceholder_[index]) {
    // The flag must still be set here: once it is cleared, InOutsOf() returns this same list and
    // the placeholder entry would be lost.
    inOuts_[index] = InOutsOf(preset);
    onlyPlaceholder_[index] = false;
  }
  return inOuts_[index];
}

HRESULT CClipAdditionalInfo::ClearPreset(LONG preset) noexcept try {
  Details();
  if (!IsPreset(preset)) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  // Without this, readers would go on seeing the placeholder. A cleared preset has a count of 0,
  // an untouched one a count of 1.
  onlyPlaceholder_[static_cast<std::size_t>(preset)] = false;
  inOuts_[static_cast<std::size_t>(preset)].clear();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipAdditionalInfo::AddPresetInOut(LONG preset, LONG track, LONG in, LONG out, LONGLONG in27MHz,
                                            LONGLONG out27MHz, LPCWSTR inStillPath, LPCWSTR outStillPath,
                                            LPCWSTR overlayParam) noexcept try {
  Details();
  if (!IsPreset(preset)) return E_INVALIDARG;
  return platform::GuardResult([&] {
    // The entry is built before the lock is taken, so running out of memory for its texts leaves
    // the list as it was. Null texts are stored as empty ones.
    InOut entry{track,
                in,
                out,
                in27MHz,
                out27MHz,
                inStillPath ? inStillPath : L"",
                outStillPath ? outStillPath : L"",
                overlayParam ? overlayParam : L""};
    CAutoLock hold(&lock_);
    if (onlyPlaceholder_[static_cast<std::size_t>(preset)]) {
      // The entry takes the placeholder's place.
      onlyPlaceholder_[static_cast<std::size_t>(preset)] = false;
      inOuts_[static_cast<std::size_t>(preset)] = {std::move(entry)};
      return S_OK;
    }
    InOutList& list = inOuts_[static_cast<std::size_t>(preset)];
    // A placeholder can also lie in the stored list, put there by StoredInOutsOf() or by a copy
    // from another object. It is known by in and out both being -1; the track is not looked at.
    const bool onlyPlaceholder = list.size() == 1 && list.front().in == -1 && list.front().out == -1;
    list.push_back(std::move(entry));
    // Erased after the append, so a failed append keeps the old entry. A list of one -1/-1 entry
    // that gets 100/200 ends with 100/200 alone.
    if (onlyPlaceholder) list.erase(list.begin());
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Takes out all entries with the same track, in and out; the 27 MHz times and the texts are not
// compared. Removing -1, -1, -1 from an untouched preset takes the placeholder and leaves the list
// empty.
HRESULT CClipAdditionalInfo::RemovePresetInOut(LONG preset, LONG track, LONG in, LONG out) noexcept try {
  Details();
  if (!IsPreset(preset)) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  const auto removed = std::erase_if(StoredInOutsOf(preset), [&](const InOut& entry) {
    return entry.track == track && entry.in == in && entry.out == out;
  });
  // S_FALSE means that nothing matched, which is not a failure.
  return removed ? S_OK : S_FALSE;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The placeholder counts as an entry. A wrong preset number and a failure both read as 0.
LONG CClipAdditionalInfo::GetPresetInOutCount(LONG preset) noexcept try {
  Details();
  if (!IsPreset(preset)) return 0;
  CAutoLock hold(&lock_);
  return static_cast<LONG>(InOutsOf(preset).size());
} catch (...) {
  return 0;
}

// The track, in and out pointers are required, the others optional. The arguments are checked
// before anything is written, so a refused call leaves the caller's values alone.
HRESULT CClipAdditionalInfo::GetPresetInOut(LONG preset, ULONG index, LONG* track, LONG* in, LONG* out,
                                            LONGLONG* in27MHz, LONGLONG* out27MHz, LPWSTR inStillPath,
                                            ULONG* inStillLength, LPWSTR outStillPath, ULONG* outStillLength,
                                            LPWSTR overlayParam, ULONG* overlayParamLength) noexcept try {
  Details();
  if (!IsPreset(preset)) return E_INVALIDARG;
  if (!track || !in || !out) return E_POINTER;
  if ((inStillPath && !inStillLength) || (outStillPath && !outStillLength) || (overlayParam && !overlayParamLength))
    return E_POINTER;
  CAutoLock hold(&lock_);
  // The list is a reference into shared state, so the lock stays held until the last text is
  // copied.
  const InOutList& list = InOutsOf(preset);
  if (index >= list.size()) return E_INVALIDARG;
  const InOut& entry = list[index];
  *track = entry.track;
  *in = entry.in;
  *out = entry.out;
  if (in27MHz) *in27MHz = entry.in27MHz;
  if (out27MHz) *out27MHz = entry.out27MHz;
  // A text that does not fit does not fail the call: the result is still S_OK, and the caller has
  // to look at the length.
  CopyOut(entry.inStillPath, inStillPath, inStillLength);
  CopyOut(entry.outStillPath, outStillPath, outStillLength);
  CopyOut(entry.overlayParam, overlayParam, overlayParamLength);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipAdditionalInfo::ClearInOuts() { return ClearPreset(0); }

HRESULT CClipAdditionalInfo::AddInOut(LONG track, LONG in, LONG out, LPCWSTR inStillPath,
                                      LPCWSTR outStillPath) noexcept {
  // List 0 gets -1 for both 27 MHz times and no overlay text.
  return AddPresetInOut(0, track, in, out, -1, -1, inStillPath, outStillPath, L"");
}

HRESULT CClipAdditionalInfo::AddInOutRange(LONG track, LONG in, LONG out) noexcept {
  return AddInOut(track, in, out, L"", L"");
}

HRESULT CClipAdditionalInfo::RemoveInOut(LONG track, LONG in, LONG out) noexcept {
  return RemovePresetInOut(0, track, in, out);
}

LONG CClipAdditionalInfo::GetInOutCount() noexcept { return GetPresetInOutCount(0); }

HRESULT CClipAdditionalInfo::GetInOut(ULONG index, LONG* track, LONG* in, LONG* out, LPWSTR inStillPath,
                                      ULONG* inStillLength, LPWSTR outStillPath, ULONG* outStillLength) noexcept {
  return GetPresetInOut(0, index, track, in, out, nullptr, nullptr, inStillPath, inStillLength, outStillPath,
                        outStillLength, nullptr, nullptr);
}

HRESULT CClipAdditionalInfo::GetInOutRange(ULONG index, LONG* track, LONG* in, LONG* out) noexcept {
  return GetInOut(index, track, in, out, nullptr, nullptr, nullptr, nullptr);
}

// The pointer handed out is an IYolClipUserMovieInOutInfo, and the caller has to cast it to that
// type. It carries the in/out lists of this object and nothing else from it.
HRESULT CClipAdditionalInfo::CloneInOuts(void** copy) {
  if (!copy) return E_POINTER;
  platform::ComPtr<IYolClipAdditionalInfo> made;
  platform::ComPtr<IYolClipUserMovieInOutInfo> face;
  HRESULT hr = CreateClipAdditionalInfo(made.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = made.As(face);
  if (SUCCEEDED(hr)) hr = CopyInOutsTo(face.Get());
  // Written on full success alone; after a failure *copy is untouched and the holders release the
  // new object.
  if (SUCCEEDED(hr)) *copy = face.Detach();
  return hr;
}

// The six lists are taken whole under the lock, so texts of any length are
// carried over and a copy onto this object keeps what it had.
HRESULT CClipAdditionalInfo::CopyInOutsTo(IYolClipUserMovieInOutInfo* destination) {
  Details();
  // The destination needs the preset interface, since the plain one has no way to name lists 1 to
  // 5.
  const auto presets = platform::QueryAs<IYolClipUserMovieInOutPresetInfo>(destination);
  if (!presets) return E_NOINTERFACE;
  return platform::GuardResult([&] {
    std::array<InOutList, kClipInOutPresetCount> lists;
    {
      // Released before the destination is called, so its methods do not run under this object's
      // lock.
      CAutoLock hold(&lock_);
      for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset)
        lists[static_cast<std::size_t>(preset)] = InOutsOf(preset);
    }
    for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) {
      HRESULT hr = presets->ClearPreset(preset);
      for (const InOut& e : lists[static_cast<std::size_t>(preset)]) {
        if (FAILED(hr)) break;
        hr = presets->AddPresetInOut(preset, e.track, e.in, e.out, e.in27MHz, e.out27MHz, e.inStillPath.c_str(),
                                     e.outStillPath.c_str(), e.overlayParam.c_str());
      }
      // Lists already written stay written. A failure at preset 3 leaves 0 to 2 replaced, 3
      // possibly in part, and 4 and 5 as they were.
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}
