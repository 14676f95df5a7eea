/*
 * Turns a preset's rectangles into reader masks. ApplyPresetToTracks walks the files of each track
 * and hands every reader its track's rectangles; ApplyMasksToReader replaces the reader's masks,
 * using MaskOfRect to fit each rectangle to that reader's own picture.
 */
#include "JovFilePlayer/services/maskpreset/MaskApplication.h"

#include <algorithm>
#include <climits>

#include "RovaVideoInfo.h"
#include "common/exporters/MaskRect.h"
#include "platform/com/ComPtr.h"

namespace {

// The picture the reader paints its masks on; empty without video.
SIZE PictureOf(IRovaFileReader& reader) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(reader.GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return SIZE{0, 0};
  return SIZE{format->GetWidth(), format->GetHeight()};
}

}  // namespace

std::optional<MASK_INFO> MaskOfRect(const RECT& rect, SIZE picture) {
  const std::optional<RECT> area = MaskRectOnPicture(rect, picture);
  if (!area) return std::nullopt;
  MASK_INFO mask{};
  mask.startFrame = 0;
  mask.endFrame = INT_MAX;
  // Edges become origin and size: left 100, top 50, right 200, bottom 80 give x 100, y 50, width
  // 100, height 30.
  mask.x = area->left;
  mask.y = area->top;
  mask.width = area->right - area->left;
  mask.height = area->bottom - area->top;
  return mask;
}

HRESULT ApplyMasksToReader(IRovaFileReader* reader, const std::vector<RECT>* rects) {
  const auto control = platform::QueryAs<IRovaFileReaderMaskControl>(reader);
  if (!control) return S_FALSE;
  // Cleared first, so that applying a preset twice does not stack its masks. Without rectangles
  // this is the whole job.
  HRESULT hr = control->ClearMasks();
  if (FAILED(hr) || !rects || rects->empty()) return hr;
  const SIZE picture = PictureOf(*reader);
  for (const RECT& rect : *rects) {
    const std::optional<MASK_INFO> mask = MaskOfRect(rect, picture);
    if (!mask) continue;
    hr = control->AddMask(&*mask, 0);
    // Masks added before the failure stay on the reader.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void ApplyPresetToTracks(IRovaTimeLineFilePlayer* player, const MASK_PREST* preset) {
  if (!player) return;
  INT tracks = 0;
  if (FAILED(player->GetTrackCount(&tracks))) return;
  // The cap keeps the index within the preset's four mask lists: with six tracks, 0 to 3 are
  // visited and 4 and 5 are left untouched.
  for (INT track = 0; track < std::min(tracks, kMaskPresetTrackCount); ++track) {
    INT files = 0;
    // A track or file that cannot be queried is passed over, and the rest are still handled.
    if (FAILED(player->GetFileCount(track, &files))) continue;
    for (INT file = 0; file < files; ++file) {
      platform::ComPtr<IRovaFileReader> reader;
      if (FAILED(player->GetFileInfo(track, file, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr)) ||
          !reader)
        continue;
      // A mask a reader refuses is only left out; the other readers still get theirs.
      (void)ApplyMasksToReader(reader.Get(), preset ? &preset->masks[static_cast<std::size_t>(track)] : nullptr);
    }
  }
}
