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
#include <string>
#include <vector>

#include "YolClipDicomInfo.h"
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
