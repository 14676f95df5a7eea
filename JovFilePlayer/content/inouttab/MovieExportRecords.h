#pragma once
// The records one movie export hands the exporter: a channel record per
// timeline track with its in/out ranges, its files' access credentials and
// its mask rectangles, and the markers. The object owns the arrays and
// everything they point to for the length of the export. Texts longer than
// their fixed fields are cut at the field, on a character boundary; the
// credentials are wiped once the export is over (WipeCredentials, and on
// destruction).
//
// Threads: the UI thread.

#include <string>
#include <vector>

#include "JovExporter.h"
#include "JovFilePlayer/services/access/ChannelAccess.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovMarkerManager.h"
#include "common/text/FixedTextField.h"

class CMovieExportRecords {
 public:
  using Ranges = std::vector<_JOV_IN_OUT_INFO>;

  // count zero-filled channel records named from names, or "CH %d" where a
  // name is missing or empty.
  CMovieExportRecords(int count, const std::vector<std::wstring>& names);
  ~CMovieExportRecords() { WipeCredentials(); }
  CMovieExportRecords(const CMovieExportRecords&) = delete;
  CMovieExportRecords& operator=(const CMovieExportRecords&) = delete;

  // An empty list leaves the channel with count 0 and a null pointer.
  void SetRanges(int channel, Ranges ranges);
  // Each channel listed in the access list gets its entry's user and password.
  void FillCredentials(const CHANNEL_ACCESS_LIST& access);
  // The rectangles of each track of the selected preset (none when the index
  // names no preset).
  void FillMaskRects(const std::vector<MASK_PRESET_PTR>& presets, INT selected);
  // Every marker of the manager's current preset, whatever its check state;
  // one that cannot be fetched is skipped.
  void FillMarkers(IJovMarkerManager* markers);
  void WipeCredentials();

  int ChannelCount() const { return static_cast<int>(channels_.size()); }
  _JOV_EXPORT_CHANNEL_INFO* Channels() { return channels_.empty() ? nullptr : channels_.data(); }
  int MarkCount() const { return static_cast<int>(marks_.size()); }
  _JOV_UI_STATE_MARKER_INFO* Marks() { return marks_.empty() ? nullptr : marks_.data(); }

 private:
  std::vector<_JOV_EXPORT_CHANNEL_INFO> channels_;
  std::vector<Ranges> ranges_;
  std::vector<std::vector<RECT>> masks_;
  std::vector<_JOV_UI_STATE_MARKER_INFO> marks_;
};
