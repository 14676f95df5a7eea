/*
 * Builds the arrays a movie export passes to the exporter and keeps alive what they point to. The
 * constructor fixes the number of channels; the fill methods then store ranges and masks in
 * vectors parallel to the channel records and point each record at its own entry. Credentials are
 * copied into the records and the markers into an array of their own, and WipeCredentials clears
 * the credentials in both.
 */
#include "JovFilePlayer/content/inouttab/MovieExportRecords.h"

#include <algorithm>
#include <cstring>

#include "JovFilePlayer/content/inouttab/InOutTabTitle.h"
#include "common/exporters/ExportCredentials.h"

// A negative count gives no channels. channels_ must stay the first member declared, since the
// other two vectors take their size from it.
CMovieExportRecords::CMovieExportRecords(int count, const std::vector<std::wstring>& names)
    : channels_(static_cast<std::size_t>(std::max(count, 0))), ranges_(channels_.size()), masks_(channels_.size()) {
  for (std::size_t k = 0; k < channels_.size(); ++k) {
    _JOV_EXPORT_CHANNEL_INFO& channel = channels_[k];
    std::memset(&channel, 0, sizeof channel);
    CopyToFixedField(channel.name, std::size(channel.name), ChannelName(names, k));
  }
}

void CMovieExportRecords::SetRanges(int channel, Ranges ranges) {
  if (channel < 0 || channel >= ChannelCount()) return;
  const auto k = static_cast<std::size_t>(channel);
  ranges_[k] = std::move(ranges);
  channels_[k].inOutCount = static_cast<int>(ranges_[k].size());
  // The record points into ranges_, so count and pointer are set anew each time the list is
  // replaced.
  channels_[k].inOuts = ranges_[k].empty() ? nullptr : ranges_[k].data();
}

void CMovieExportRecords::FillCredentials(const CHANNEL_ACCESS_LIST& access) {
  // Only the channels of this export: an entry past the tracks has no record.
  for (std::size_t k = 0; k < channels_.size() && k < access.size(); ++k) {
    if (!access[k]) continue;
    CopyToFixedField(channels_[k].shareUserName, std::size(channels_[k].shareUserName), access[k]->userName);
    CopyToFixedField(channels_[k].sharePassword, std::size(channels_[k].sharePassword), access[k]->password);
  }
}

void CMovieExportRecords::FillMaskRects(const std::vector<MASK_PRESET_PTR>& presets, INT selected) {
  const MASK_PRESET_PTR preset = selected >= 0 && static_cast<std::size_t>(selected) < presets.size()
                                     ? presets[static_cast<std::size_t>(selected)]
                                     : nullptr;
  for (std::size_t k = 0; k < channels_.size(); ++k) {
    masks_[k].clear();
    // The rectangles are copied, so the record's pointer does not depend on the preset staying
    // unchanged. A channel past the preset's masks gets none.
    if (preset && k < preset->masks.size()) masks_[k] = preset->masks[k];
    channels_[k].maskCount = static_cast<int>(masks_[k].size());
    channels_[k].masks = masks_[k].empty() ? nullptr : masks_[k].data();
  }
}

void CMovieExportRecords::FillMarkers(IJovMarkerManager* markers) {
  // Clearing first keeps a second call from adding the markers twice.
  marks_.clear();
  if (!markers) return;
  const INT count = markers->GetMarkerCount();
  marks_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (INT i = 0; i < count; ++i) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    if (FAILED(markers->GetMarker(i, marker)) || !marker) continue;
    marks_.push_back(*marker);
  }
}

void CMovieExportRecords::WipeCredentials() {
  WipeChannelCredentials(Channels(), ChannelCount());
  WipeMarkerCredentials(Marks(), MarkCount());
}
