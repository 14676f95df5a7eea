#pragma once
// The live preview of the still image overlay dialog: the overlay of one
// in/out range put on the reader of every file of the track that the range
// covers. Each file record's own overlay object is the id of its entry in
// its reader's list. The readers' lists as they stood before are kept, so a
// cancelled edit leaves every reader as it was. UI thread only.

#include <optional>
#include <vector>

#include "RovaFileReader.h"
#include "RovaImageOverlay.h"
#include "RovaReaderControls.h"
#include "platform/com/ComPtr.h"

struct OverlayFileRecord {
  INT start = 0;  // the file's span on the timeline, frames
  INT end = 0;
  platform::ComPtr<IRovaFileReader> reader;
};

class COverlayPreview {
 public:
  // Records whose reader has no overlay control, or whose overlay object
  // cannot be made, take no part.
  explicit COverlayPreview(std::vector<OverlayFileRecord> files);

  // The overlay the first file's reader shows over the range [in, out], taken
  // out of that reader's list; none when it shows none.
  std::optional<RovaImageOverlayParam> TakeCurrent(INT in, INT out);
  // Puts param over the range on every file's reader in place of this
  // preview's previous entry.
  void Apply(const RovaImageOverlayParam& param, INT in, INT out);
  // Every reader's list as it was before this preview touched it.
  void Restore();

 private:
  struct Entry {
    INT start;
    INT end;
    platform::ComPtr<IRovaImageOverlay> image;
    UINT64 id;
  };
  struct File {
    OverlayFileRecord record;
    platform::ComPtr<IRovaFileReaderImageOverlayControl> control;
    platform::ComPtr<IRovaImageOverlay> overlay;
    std::vector<Entry> before;
  };
  static UINT64 IdOf(const File& file) { return reinterpret_cast<UINT64>(file.overlay.Get()); }

  std::vector<File> files_;
};
