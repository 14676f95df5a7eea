// The menu commands of the frame with their update rules. Most commands
// need frames: they are enabled while the timeline player reports a
// non-zero total frame count.
#include <sys/stat.h>

#include <QApplication>

#include "JovFilePlayer/dialogs/about/CDlgAbout.h"
#include "JovFilePlayer/dialogs/supportupload/CDlgUploadSupport.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/frame/mainframe/MainMenu.h"
#include "JovFilePlayer/services/analysis/AnalysisCommentFile.h"
#include "JovFilePlayer/services/analysis/CDlgDeleteAnalysisResult.h"
#include "JovFilePlayer/services/analysis/CDlgSelectAnalysisPlugin.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"
#include "platform/win/Module.h"

namespace {

// Carries out the frame's menu commands and decides which of them are enabled and checked. A
// command id passes through the frame's own list, then the view commands, the tool commands and
// last the timeline window, until one of them reports it as handled. Some commands only post a
// message to the frame or the timeline, so their work starts after the handler has returned. The
// update rules sort ids by the same ranges and helpers as the handlers, so a range changed here
// affects both sides.
constexpr UINT kCommandExit = 57665;
constexpr UINT kCommandOpenInOutFile = 22921;
constexpr UINT kCommandSaveInOutFile = 22922;
constexpr UINT kCommandFirstLayout = 343;
constexpr UINT kCommandLastLayout = 346;
constexpr UINT kCommandFullScreen = 22856;
constexpr UINT kCommandExitFullScreen = 22857;
constexpr UINT kCommandRecordingInformation = 22881;
constexpr UINT kCommandNoMaskPreset = 22913;
constexpr UINT kCommandFirstMaskPreset = 8000;
constexpr UINT kCommandLastMaskPreset = 8099;
constexpr UINT kCommandRefresh = 33067;
constexpr UINT kCommandMaskPresetSettings = 22906;
constexpr UINT kCommandFirstWaveform = 33059;
constexpr UINT kCommandLastWaveform = 33061;
constexpr UINT kCommandPlayerOptions = 22879;
constexpr UINT kCommandAnalysisPlugin = 33034;
constexpr UINT kCommandDeleteAnalysis = 33053;
constexpr UINT kCommandAnnotation = 22911;
constexpr UINT kCommandFirst3D = 22970;
constexpr UINT kCommandLast3D = 22990;
constexpr UINT kCommandFirstRotation = 33036;
constexpr UINT kCommandLastRotation = 33051;
constexpr UINT kCommandHelp = 57670;
constexpr UINT kCommandAbout = 57664;
constexpr UINT kCommandUploadSupport = 33032;
constexpr INT kFeatureAnalysis = 56;
constexpr INT kTrackSlots = 4;

bool InRange(UINT id, UINT first, UINT last) { return id >= first && id <= last; }

// The track and value of a Preview 3D item; none for the unused 22985.
std::optional<std::pair<INT, INT>> ThreeDItem(UINT id) {
  // Searches by comparing ids instead of computing the item: 4 tracks with 5 values make 20 items,
  // while the range 22970 to 22990 holds 21 ids.
  for (INT track = 0; track < kTrackSlots; ++track)
    for (INT value = 0; value <= 4; ++value)
      if (Preview3DCommand(track, value) == id) return std::make_pair(track, value);
  return std::nullopt;
}

// Four consecutive ids belong to each track, one per quarter turn. Id 33043 has offset 7, which
// gives track 1 and 270 degrees. The caller must have checked the range first, since the
// subtraction is not guarded.
std::pair<INT, INT> RotationItem(UINT id) {
  const INT offset = static_cast<INT>(id - kCommandFirstRotation);
  return {offset / 4, (offset % 4) * 90};
}

// False also for a folder and for an empty path, which stat rejects. That is how Help ends up
// disabled when the product names no manual.
bool IsRegularFile(const std::wstring& path) {
  struct stat status {};
  return ::stat(platform::WideToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Without a product every feature counts as off.
bool CMainFrame::FeatureEnabled(INT feature) const { return product_ && product_->IsPlayerFeatureEnabled(feature); }

// The return value says whether the id was recognized, not whether its work succeeded: saving
// without in/out data still returns true.
bool CMainFrame::OnCommand(UINT id) {
  if (id == ID_FILE_OPEN_FILES) {
    OnOpen();
  } else if (id == kCommandExit) {
    // Goes through closeEvent, so the menu's exit and the window's close button share one
    // shutdown.
    close();
  } else if (id == kCommandOpenInOutFile) {
    if (panes_.timeline) (void)panes_.timeline->SeekBar().OnOpenInOutFile();  // a failed load is logged
  } else if (id == kCommandSaveInOutFile) {
    OnSaveInOutFile();
  } else if (id == kCommandPlayerOptions) {
    OnPlayerOptions();
  } else if (id == kCommandHelp) {
    OnHelp();
  } else if (id == kCommandAbout) {
    CDlgAbout about(LoadAboutContent(product_.Get()), this);
    about.DoModal();
  } else if (id == kCommandUploadSupport) {
    OnUploadSupportFiles();
  } else {
    // Commands of the panes (the Edit menu's, the shortcuts'): the timeline
    // window's after the frame's own.
    return OnViewCommand(id) || OnToolCommand(id) || (panes_.timeline && panes_.timeline->OnCommand(id));
  }
  return true;
}

bool CMainFrame::OnViewCommand(UINT id) {
  const HWND self = platform::ui::HandleOf(this);
  if (InRange(id, kCommandFirstLayout, kCommandLastLayout) || InRange(id, kCommandFirst3D, kCommandLast3D)) {
    // The timeline window carries out the layout and 3D items; the frame only forwards the id,
    // with its own handle as the sender.
    PostToTimeline(WM_COMMAND, id, reinterpret_cast<LPARAM>(self));
  } else if (id == kCommandFullScreen || id == kCommandExitFullScreen) {
    platform::ui::PostMessage(self, WM_TOGGLE_FULL_SCREEN, 0, 0);
  } else if (id == kCommandRecordingInformation) {
    OnRecordingInformation();
  } else if (id == kCommandRefresh) {
    OnRefresh();
  } else if (id == kCommandNoMaskPreset) {
    ApplyMaskPreset(-1);
  } else if (InRange(id, kCommandFirstMaskPreset, kCommandLastMaskPreset)) {
    // The id's distance from 8000 is the preset index, so 8005 selects preset 5.
    ApplyMaskPreset(static_cast<INT>(id - kCommandFirstMaskPreset));
  } else if (InRange(id, kCommandFirstWaveform, kCommandLastWaveform)) {
    // Still true without settings: the id is known, and false would pass it on to the tool
    // commands and the timeline.
    if (!settings_) return true;
    // A setting the document cannot take keeps its value before.
    (void)settings_->SetWaveformShowType(static_cast<INT>(id - kCommandFirstWaveform));
    if (panes_.timeline) {
      panes_.timeline->SeekBar().update();
      panes_.timeline->UpdateIndicatorRect();
      panes_.timeline->RebuildToolButtons(false);
      panes_.timeline->update();
    }
    // Posted, so the layout is recalculated after the tool buttons have been rebuilt above.
    platform::ui::PostMessage(self, WM_RECALC_LAYOUT, 0, 0);
  } else if (InRange(id, kCommandFirstRotation, kCommandLastRotation)) {
    const auto [track, degrees] = RotationItem(id);
    if (auto rotation = platform::QueryAs<IRovaPlayerPreviewControl2>(player_.Get()))
      // A track or preview without rotation keeps its picture as it is.
      (void)rotation->SetTrackRotation(track, degrees);
  } else {
    return false;
  }
  return true;
}

// Both analysis commands run a modal dialog between stopping and restarting the idle timers. False
// leaves the id to the timeline window.
bool CMainFrame::OnToolCommand(UINT id) {
  if (id == kCommandAnnotation) {
    platform::ui::PostMessage(platform::ui::HandleOf(this), WM_TOGGLE_ANNOTATION, 0, 0);
    return true;
  }
  if (id == kCommandMaskPresetSettings) {
    OnMaskPresetSettings();
    return true;
  }
  if (id != kCommandAnalysisPlugin && id != kCommandDeleteAnalysis) return false;
  // Returns before the timers are stopped, so there is nothing to restart on this path.
  if (!player_ || !markers_) return true;
  StopIdleTimers();
  // Runs before either dialog opens, and only for a product with the analysis feature.
  if (FeatureEnabled(kFeatureAnalysis))
    SaveAnalysisCommentFiles(log_.Get(), player_.Get(), markers_.Get(), server_.Get());
  if (id == kCommandAnalysisPlugin) {
    CDlgSelectAnalysisPlugin dialog(this, log_.Get(), settings_.Get(), markers_.Get(), inOut_, player_.Get());
    // Only a confirmed dialog refreshes the thumbnails, the marker list and the marker stills; a
    // cancelled one leaves them as they are.
    if (dialog.DoModal() == IDOK && panes_.timeline) {
      (void)panes_.timeline->SeekBar().RequestAllInOutThumbnails();
      platform::ui::PostMessage(platform::ui::HandleOf(this), WM_MARKER_LIST_CHANGED, 1, 0);
      (void)panes_.timeline->SeekBar().StartUserMarkerStillThread();
    }
  } else {
    CDlgDeleteAnalysisResult dialog(this, log_.Get(), settings_.Get(), markers_.Get(), inOut_, player_.Get());
    dialog.DoModal();
    // Asks the dialog whether something was deleted instead of using its result, so the stills are
    // renewed however the dialog was closed.
    if (dialog.IsDeleted() && panes_.timeline) (void)panes_.timeline->SeekBar().StartUserMarkerStillThread();
  }
  // Reached after either dialog, whatever its outcome. A return added between the stop and this
  // line would leave the idle timer off.
  StartIdleTimer();
  return true;
}

// Fills in the state and returns true for ids it knows. For the others it returns false with
// enabled untouched, though checked has already been reset. hasFrames is false without a player,
// when the count cannot be read and when it is zero.
bool CMainFrame::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  INT frames = 0;
  const bool hasFrames = player_ && SUCCEEDED(player_->GetTotalFrameCount(&frames)) && frames != 0;
  state.checked = false;
  if (InRange(id, kCommandFirstLayout, kCommandLastLayout))
    return panes_.timeline && panes_.timeline->OnUpdatePreviewLayout(id, state);
  if (id == kCommandExitFullScreen) {
    // Needs a full screen window as well as a player, but no frames, so full screen can still be
    // left when the clip reports none.
    state.enabled = player_ && FullScreenWnd();
    return true;
  }
  if (id == kCommandRecordingInformation) {
    state.enabled = true;
    state.checked = RecordingInformationChecked();
    return true;
  }
  if (id == kCommandAnnotation) {
    // Off while the mask or the overlay dialog is shown, because annotation mode is suspended for
    // those dialogs.
    state.enabled = hasFrames && !HeldDialog();
    return true;
  }
  if (id == kCommandNoMaskPreset || InRange(id, kCommandFirstMaskPreset, kCommandLastMaskPreset)) {
    // Without a preset manager the index is -1, which puts the check mark on the "no preset" item.
    const INT selected = maskPresets_ ? maskPresets_->GetSelectedIndex() : -1;
    state.enabled = hasFrames;
    state.checked =
        id == kCommandNoMaskPreset ? selected < 0 : selected == static_cast<INT>(id - kCommandFirstMaskPreset);
    return true;
  }
  if (InRange(id, kCommandFirstWaveform, kCommandLastWaveform)) {
    state.enabled = hasFrames;
    state.checked = settings_ && settings_->GetWaveformShowType() == static_cast<INT>(id - kCommandFirstWaveform);
    return true;
  }
  if (InRange(id, kCommandFirst3D, kCommandLast3D)) {
    state.enabled = hasFrames;
    const auto item = ThreeDItem(id);
    // hasFrames comes first because it also proves player_ is not null before the call. An id
    // without an item, such as 22985, stays unchecked.
    state.checked = hasFrames && item && player_->Get3DMode(item->first) == item->second;
    return true;
  }
  if (InRange(id, kCommandFirstRotation, kCommandLastRotation)) {
    state.enabled = hasFrames;
    const auto [track, degrees] = RotationItem(id);
    auto rotation = platform::QueryAs<IRovaPlayerPreviewControl2>(player_.Get());
    state.checked = hasFrames && rotation && rotation->GetTrackRotation(track) == degrees;
    return true;
  }
  if (id == kCommandHelp) {
    // Looks at the disk on each update, so the item follows a manual that appears or disappears
    // while the player runs.
    state.enabled = IsRegularFile(ManualPath());
    return true;
  }
  switch (id) {
    case kCommandOpenInOutFile:
    case kCommandSaveInOutFile:
    case kCommandFullScreen:
    case kCommandAnalysisPlugin:
    case kCommandDeleteAnalysis:
    case kCommandRefresh:
    case kCommandMaskPresetSettings:
      state.enabled = hasFrames;
      return true;
    default:
      return false;
  }
}

void CMainFrame::OnSaveInOutFile() {
  if (!inOut_) return;
  const std::optional<std::wstring> path = platform::ui::CurrentServices().files->SaveFile(
      platform::ui::HandleOf(this), L"", L"", L"In/Out Files (*.xml);;All Files (*)");
  if (!path) return;
  std::wstring target = *path;
  // Looks for a dot in the file name only: "/data.v2/marks" becomes "/data.v2/marks.xml", while
  // "marks.txt" stays as chosen. Without a slash, npos + 1 wraps to 0 and the whole text is
  // searched.
  if (target.find(L'.', target.find_last_of(L'/') + 1) == std::wstring::npos) target += L".xml";
  (void)inOut_->Save(target.c_str());  // the XML save logs its failure
}

std::wstring CMainFrame::ManualPath() const {
  const wchar_t* name = product_ ? product_->GetManualFileName() : nullptr;
  // An empty result means there is no manual; without this check the path would be the folder with
  // a bare slash.
  if (!name || !*name) return {};
  const std::string folder =
      environment_.programFolder.empty() ? platform::ProgramFolder().string() : environment_.programFolder;
  return platform::Utf8ToWide(folder) + L"/" + name;
}

void CMainFrame::OnHelp() {
  const std::wstring manual = ManualPath();
  // Checked again because the command can arrive without a fresh menu update, and the file may
  // have gone since.
  if (!IsRegularFile(manual)) return;
  // Opened as a document only, never started as a program; there is no
  // started program to wait for.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool opened = platform::ui::CurrentServices().documents->Open(manual);
  QApplication::restoreOverrideCursor();
  if (!opened) log_.Error(L"manual not opened : %s", manual.c_str());
}

void CMainFrame::OnUploadSupportFiles() { UploadSupportFiles(this, log_.Get(), ProductSupportUploadOptions()); }
