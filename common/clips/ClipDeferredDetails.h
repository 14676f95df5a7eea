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
  // not been read. A batch that could not be read gives empty details.
  // The clip's record takes its part once, emptying it when the part is in
  // (a load that fails leaves it for the next): the record its movies,
  // chapters, copy paths, tags, medical and DICOM information, its
  // additional information the user and scene chapters and the ranges. The
  // parts share no member, so each may be taken on its own thread. Throws
  // std::bad_alloc when the memory runs out.
  virtual ClipDetails& Details(std::size_t slot) = 0;
};

// Where a record's deferred details are to be found.
struct ClipDetailLink {
  std::shared_ptr<ClipDetailSource> source;
  std::size_t slot = 0;
};
