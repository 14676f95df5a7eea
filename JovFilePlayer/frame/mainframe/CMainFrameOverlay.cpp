// Still images over in/out ranges: put on the readers of the files each
// range covers, and edited in the still image overlay dialog as one
// undoable in/out command.
#include "JovFilePlayer/dialogs/overlay/CDlgStillImageOverlay.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/OverlaySpan.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/services/marks/CCommandSetOverlay.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "RovaImageOverlay.h"
#include "RovaReaderControls.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

using platform::ComPtr;

struct TrackFile {
  INT start = 0;
  INT end = 0;
  ComPtr<IRovaFileReader> reader;
};

std::vector<TrackFile> FilesOfTrack(IRovaTimeLineFilePlayer& player, INT track) {
  std::vector<TrackFile> files;
  INT count = 0;
  if (FAILED(player.GetFileCount(track, &count))) return files;
  for (INT index = 0; index < count; ++index) {
    TrackFile file;
    if (FAILED(
            player.GetFileInfo(track, index, &file.start, &file.end, file.reader.ReleaseAndGetAddressOf(), nullptr)) ||
        !file.reader)
      continue;
    files.push_back(std::move(file));
  }
  return files;
}

std::vector<IN_OUT_W_IMAGE_INFO_PTR> RangesOfTrack(CInOutManager& inOut, INT track) {
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
  const INT count = inOut.GetInOutCount(track);
  for (INT index = 0; index < count; ++index) {
    IN_OUT_W_IMAGE_INFO_PTR range;
    if (SUCCEEDED(inOut.GetInOut(track, index, range)) && range) ranges.push_back(std::move(range));
  }
  return ranges;
}

void RedrawCurrentFrame(IRovaTimeLineFilePlayer& player) {
  INT mode = 0;
  if (SUCCEEDED(player.GetMode(&mode))) player.SetMode(mode);
}

}  // namespace

void CMainFrame::RebuildReaderOverlays() {
  if (!player_ || !inOut_) return;
  INT tracks = 0;
  if (FAILED(player_->GetTrackCount(&tracks))) return;
  bool rebuilt = false;
  for (INT track = 0; track < tracks; ++track) {
    const std::vector<TrackFile> files = FilesOfTrack(*player_.Get(), track);
    if (files.empty()) continue;
    const std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges = RangesOfTrack(*inOut_, track);
    // A file named twice on the track shares one reader: every reader is
    // cleared before any file adds its stills to it.
    for (const TrackFile& file : files) {
      if (const auto control = platform::QueryAs<IRovaFileReaderImageOverlayControl>(file.reader.Get()))
        control->ClearOverlays();
    }
    for (const TrackFile& file : files) {
      const auto control = platform::QueryAs<IRovaFileReaderImageOverlayControl>(file.reader.Get());
      if (!control) continue;
      for (const IN_OUT_W_IMAGE_INFO_PTR& range : ranges) {
        if (!range->overlay) continue;
        const std::optional<FileFrameSpan> span = OverlaySpanOnFile(file.start, file.end, range->in, range->out);
        if (!span) continue;
        ComPtr<IRovaImageOverlay> image;
        if (FAILED(CreateRovaImageOverlay(image.ReleaseAndGetAddressOf(), nullptr)) || !image ||
            FAILED(image->SetParam(range->overlay.get())))
          continue;
        // The object itself tells its overlays apart; it fails only without memory.
        (void)control->AddOverlay(span->start, span->end, image.Get(), reinterpret_cast<UINT64>(image.Get()));
      }
    }
    rebuilt = true;
  }
  if (rebuilt) RedrawCurrentFrame(*player_.Get());
}

HRESULT CMainFrame::OnSetImageOverlay(INT track, INT frame) {
  log_.Info(L"CMainFrame::OnSetImageOverlay");
  if (!player_ || !platform::QueryAs<IRovaTimeLineFilePlayer2>(player_.Get()) || !inOut_ || !panes_.preview ||
      !panes_.timeline)
    return E_FAIL;
  IN_OUT_W_IMAGE_INFO_PTR range;
  for (const IN_OUT_W_IMAGE_INFO_PTR& candidate : RangesOfTrack(*inOut_, track)) {
    if (candidate->in <= frame && frame < candidate->out) {
      range = candidate;
      break;
    }
  }
  if (!range) return E_FAIL;
  std::vector<OverlayFileRecord> records;
  for (TrackFile& file : FilesOfTrack(*player_.Get(), track)) {
    if (RangeTouchesFile(file.start, file.end, range->in, range->out))
      records.push_back(OverlayFileRecord{file.start, file.end, std::move(file.reader)});
  }
  if (records.empty()) return E_FAIL;

  StopIdleTimers();
  // A track with files is built and can be selected.
  (void)player_->SelectSingleTrack(track);
  panes_.timeline->SetPlayerPosition(range->in, true);
  const bool suspended = SuspendAnnotation();
  // A player that does not pause is edited over all the same.
  (void)player_->PlayPause(0);
  std::shared_ptr<RovaImageOverlayParam> previous =
      range->overlay ? std::make_shared<RovaImageOverlayParam>(*range->overlay) : nullptr;
  delete overlayDialog_.data();
  auto* dialog = new CDlgStillImageOverlay(log_.Get(), settings_.Get(), &panes_.preview->RenderWindow(), player_.Get(),
                                           std::move(records), range, this);
  overlayDialog_ = dialog;
  if (dialog->DoModal() == IDOK)
    (void)inOut_->Execute(std::make_shared<CCommandSetOverlay>(inOut_, track, range, std::move(previous)));
  panes_.preview->LayoutChildren();
  ResumeAnnotation(suspended);
  delete overlayDialog_.data();

  RedrawCurrentFrame(*player_.Get());
  StartIdleTimer();
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_INOUT_CHANGED, 0, 0);
  return S_OK;
}
