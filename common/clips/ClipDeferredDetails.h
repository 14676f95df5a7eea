#pragma once
// The details of a clip record that its loader leaves for the first time
// they are asked for: movie files, chapters, copy paths, tags, in/out
// ranges, medical and DICOM information. A list of clips is shown from its
// list columns alone; the rows of the other tables are read per batch of
// clips when one clip of the batch is first asked for one of them.
//
// Threads: a source hands out each batch once it is read, under its own
// lock; the details it hands out are never changed afterwards.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "YolClipAdditionalInfo.h"
#include "YolClipDicomInfo.h"
#include "YolClipInfo.h"
#include "YolClipMedicalInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

struct ClipDetails {
  struct Movie {
    ULONG channel;
    std::wstring path;
    LONG duration;
  };
  struct Chapter {
    LONG time;
    std::wstring stillPath;
  };
  struct UserChapter {
    std::wstring stillPath;
    LONG channel;
    LONG time;
    LONGLONG time27MHz;
    std::wstring comment;
  };
  struct InOut {
    LONG preset;
    LONG track;
    LONG in;
    LONG out;
    LONGLONG in27MHz;
    LONGLONG out27MHz;
    std::wstring inStillPath;
    std::wstring outStillPath;
    std::wstring overlayParam;
  };
  struct Tag {
    LONG type;
    std::wstring text;
  };

  // Each list in the order of its rows.
  std::vector<std::wstring> copyPaths;
  std::vector<Movie> movies;
  std::vector<Chapter> chapters;
  std::vector<UserChapter> userChapters;
  std::vector<Chapter> sceneChapters;
  std::vector<InOut> inOuts;
  std::vector<Tag> tags;
  // Null when the clip has none.
  platform::ComPtr<IYolClipMedicalInfo> medical;
  platform::ComPtr<IYolClipDicomInfo> dicom;
};

class ClipDetailSource {
 public:
  virtual ~ClipDetailSource() = default;
  // The details of the clip at slot; reads the slot's batch when it has
  // not been read. A batch that could not be read stays unread, for the
  // next ask, and lets the failure out: std::bad_alloc when the memory ran
  // out, another exception when its rows could not be read.
  // The clip's record takes its part once, emptying it when the part is in
  // (a load that fails leaves it for the next): the record its movies,
  // chapters, copy paths, tags, medical and DICOM information, its
  // additional information the user and scene chapters and the ranges. The
  // parts share no member, so each may be taken on its own thread.
  virtual ClipDetails& Details(std::size_t slot) = 0;
};

// Where a record's deferred details are to be found.
struct ClipDetailLink {
  std::shared_ptr<ClipDetailSource> source;
  std::size_t slot = 0;
};

// The load a record with a link runs once its details are first asked for:
// add(details) puts them in through the record's setters, release(details)
// empties the source's part once they are in, and drop() brings the record
// back to one without them. A load that fails leaves the record as it was,
// the link put back for the next caller, and lets the failure out.
template <class Add, class Release, class Drop>
void LoadLinkedDetails(ClipDetailLink& link, Add&& add, Release&& release, Drop&& drop) {
  ClipDetailLink taken = std::move(link);
  link = {};
  try {
    ClipDetails& details = taken.source->Details(taken.slot);
    add(static_cast<const ClipDetails&>(details));
    release(details);
  } catch (...) {
    drop();
    link = std::move(taken);
    throw;
  }
}

// For the setters a load adds through: a detail refused for what it holds
// is left out, as it would have been at the record's making; one that finds
// no memory fails the load.
inline void FailLoadWithoutMemory(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
}

// A record made with a detail link, and its additional information, load
// their details now through this, for a caller that must know whether they
// are in: one that stores the clip again must not store it without them.
struct IClipDeferredDetails : IUnknown {
  // S_OK once the details are in (at once when none are pending); else the
  // load's failure, E_OUTOFMEMORY when the memory ran out and E_FAIL when
  // they could not be read, with the object as before and the next ask
  // loading again.
  [[nodiscard]] virtual HRESULT LoadDetails() noexcept = 0;

 protected:
  ~IClipDeferredDetails() = default;
};
PLATFORM_INTERFACE_ID(IClipDeferredDetails, "88062B63-04C1-4417-9B64-2FFCAE870126");

// Has every deferred detail of the clip read and set (the record's own,
// then those of its additional information), so that a caller can read or
// change its details with a lock of its own held that a batch's reader
// needs, or before it changes the rows they are read from. S_OK, also for
// a clip without deferred details; else the load's failure, the clip's
// details still pending.
[[nodiscard]] inline HRESULT LoadDeferredClipDetails(IYolClipInfo* clip) noexcept {
  if (!clip) return S_OK;
  if (const auto own = platform::QueryAs<IClipDeferredDetails>(clip))
    if (const HRESULT hr = own->LoadDetails(); FAILED(hr)) return hr;
  const auto additional = platform::QueryAs<IYolClipAdditionalInfo>(clip);
  const auto its = platform::QueryAs<IClipDeferredDetails>(additional.Get());
  return its ? its->LoadDetails() : S_OK;
}
