#include "JovFilePlayer/dialogs/overlay/OverlayPreview.h"

#include <algorithm>
#include <utility>

COverlayPreview::COverlayPreview(std::vector<OverlayFileRecord> files) {
  for (OverlayFileRecord& record : files) {
    File file{std::move(record), {}, {}, {}};
    if (!file.record.reader || FAILED(file.record.reader.As(file.control))) continue;
    if (FAILED(CreateRovaImageOverlay(file.overlay.ReleaseAndGetAddressOf(), nullptr)) || !file.overlay) continue;
    const INT count = file.control->GetOverlayCount();
    for (INT index = 0; index < count; ++index) {
      Entry entry{0, 0, {}, 0};
      if (SUCCEEDED(file.control->GetOverlay(index, &entry.start, &entry.end, entry.image.ReleaseAndGetAddressOf(),
                                             &entry.id))) {
        file.before.push_back(std::move(entry));
      }
    }
    files_.push_back(std::move(file));
  }
}

std::optional<RovaImageOverlayParam> COverlayPreview::TakeCurrent(INT in, INT out) {
  if (files_.empty()) return std::nullopt;
  File& first = files_.front();
  const INT count = first.control->GetOverlayCount();
  for (INT index = 0; index < count; ++index) {
    INT start = 0;
    INT end = 0;
    platform::ComPtr<IRovaImageOverlay> image;
    UINT64 id = 0;
    if (FAILED(first.control->GetOverlay(index, &start, &end, image.ReleaseAndGetAddressOf(), &id))) continue;
    if (out < start + first.record.start || in >= end + first.record.start) continue;
    const RovaImageOverlayParam* param = nullptr;
    if (!image || FAILED(image->GetParam(&param)) || param == nullptr) continue;
    RovaImageOverlayParam found = *param;
    // A parameter another overlay holds and an id of the list just read:
    // neither is refused.
    (void)first.overlay->SetParam(&found);
    (void)first.control->RemoveOverlayById(id);
    return found;
  }
  return std::nullopt;
}

void COverlayPreview::Apply(const RovaImageOverlayParam& param, INT in, INT out) {
  for (File& file : files_) {
    (void)file.control->RemoveOverlayById(IdOf(file));  // none before the first Apply
    if (FAILED(file.overlay->SetParam(&param))) continue;
    const INT start = in - file.record.start;
    const INT end = std::min(file.record.end, out - file.record.start);
    (void)file.control->AddOverlay(start, end, file.overlay.Get(), IdOf(file));  // fails only without memory
  }
}

void COverlayPreview::Restore() {
  for (File& file : files_) {
    file.control->ClearOverlays();
    for (const Entry& entry : file.before)
      (void)file.control->AddOverlay(entry.start, entry.end, entry.image.Get(), entry.id);  // as in Apply
  }
}
