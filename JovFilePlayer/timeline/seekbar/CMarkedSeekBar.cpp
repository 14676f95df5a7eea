/*
 * Turns mouse, wheel, scroll bar and posted-message input into cursor moves, range edits and
 * repaints of a zoomable timeline. view_ (total, start, length, width) is the shared state: pixels
 * and frames are converted through it, so methods refresh its width before they map or hit-test.
 * SetContent binds a player with its marks and files and starts the workers, and ClearContent
 * stops the bar's own workers and empties the view. Edits go through a short-lived CInOutEditor
 * that queues thumbnails on the bar's worker. A press picks a drag state, moves act on it, and the
 * release ends it; the owner hears of this through the notify callback.
 */
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>

#include "JovFilePlayer/services/fileutil/FolderCleanup.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/timeline/timecode/TimeCode.h"
#include "RovaReaderControls.h"
#include "RovaVideoInfo.h"
#include "common/ui/PngResource.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/text/Path.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

// Indexed by the Picture enum, so both lists must keep the same order and length: TrackRow is 1
// and loads 375.
constexpr UINT kPictureIds[] = {374, 375, 507, 376, 391, 307};
constexpr INT kDefaultThumbnailDeleteDays = 30;
constexpr LONGLONG kDefaultThumbnailDeleteTimeoutMs = 1000;
// A success code, so SUCCEEDED is true for it as well; a caller that must know whether anything
// happened has to compare with S_OK.
constexpr HRESULT kNothingDone = 1;

// A screen point as Windows packs it: y in the high word, x in the low.
LPARAM PointParam(QPoint point) {
  // The masks keep the low 16 bits of each coordinate, so negative ones, as on a monitor left of
  // the primary, survive as two's complement. Point (-1, 2) packs to 0x0002FFFF. Without the mask
  // on x its sign bits would overwrite y.
  return static_cast<LPARAM>((static_cast<unsigned>(point.y() & 0xFFFF) << 16) | (point.x() & 0xFFFF));
}

POINT PointOf(const QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  return POINT{at.x(), at.y()};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// QRect takes a size where RECT has an exclusive right and bottom: {10, 20, 30, 50} becomes 20
// wide and 30 high. An all-zero RECT becomes an empty QRect.
QRect QRectOf(const RECT& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

}  // namespace

CMarkedSeekBar::CMarkedSeekBar(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovLogWriter* log,
                               QWidget* parent)
    : QWidget(parent), log_(log), product_(product), settings_(settings), thumbnails_(log) {
  setObjectName(QString::number(kControlId));
  // Without tracking, Qt sends moves only while a button is down, and the hover pop-up, marker
  // highlight and edge cursor need them without one.
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so painting has to cover every pixel it is
  // asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
  GetDpiScale(platform::ui::HandleOf(this), dpiX_, dpiY_);
  // A picture that cannot be loaded leaves its part blank.
  for (int i = 0; i < PictureCount; ++i) (void)LoadPngResourceAsImage(nullptr, kPictureIds[i], pictures_[i]);
  // The bar is a child widget, which Qt deletes with its parent. It stays disabled until
  // UpdateScrollBar finds a view length that differs from the total.
  scrollBar_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar_->setRange(0, 1);
  scrollBar_->setPageStep(1000);
  scrollBar_->setValue(0);
  scrollBar_->setEnabled(false);
  // Scrolls by the user and by triggerAction arrive here. Code that sets the value to match a view
  // it has already computed blocks the signal instead.
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int position) { OnScrolled(position); });
}

// The workers are stopped by hand first, while the player, the marks and this window still exist.
// The folder clean-up comes last and runs on the UI thread, so closing the bar waits for it.
CMarkedSeekBar::~CMarkedSeekBar() {
  thumbnails_.Stop();
  stillWorker_.Stop();
  hover_.reset();
  resampler_.reset();
  DeleteOldInOutThumbnails();
}

void CMarkedSeekBar::DeleteOldInOutThumbnails() {
  // Without a thumbnail folder the path would be relative to wherever the
  // player runs, and the clean-up would delete there.
  const wchar_t* root = product_ ? product_->GetThumbnailFolder() : nullptr;
  if (!root || root[0] == L'\0') return;
  const auto began = std::chrono::steady_clock::now();
  INT days = kDefaultThumbnailDeleteDays;
  LONGLONG timeout = kDefaultThumbnailDeleteTimeoutMs;
  if (!settings_ || FAILED(settings_->GetOldThumbnailFileDeleteSetting(&days, &timeout))) {
    // Both values are set again because a failed call may already have written one of them.
    days = kDefaultThumbnailDeleteDays;
    timeout = kDefaultThumbnailDeleteTimeoutMs;
  }
  const std::wstring folder = platform::WideFromPath(platform::PathFromWide(root) / "InOutThumbnail");
  // The limit is passed unsigned, so a negative setting is raised to 0 first; cast directly, -1
  // would become the largest 64-bit value and in effect no limit.
  DeleteOldFiles(log_.Get(), folder, days, static_cast<ULONGLONG>(std::max<LONGLONG>(timeout, 0)));
  // Runs after the file deletion, which is what leaves folders empty.
  RemoveEmptyFolders(folder);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  log_.Info(L"delete old in/out thumbnail elapsed time %dms", static_cast<int>(elapsed));
}

// A null callback turns notifications off. The context is handed back unchanged on each call, so
// it must stay valid for as long as the callback is set.
void CMarkedSeekBar::SetNotifyCallback(NotifyCallback callback, void* context) {
  notify_ = callback;
  notifyContext_ = context;
}

void CMarkedSeekBar::Notify(INT code, INT value) {
  if (notify_) notify_(code, value, 0, notifyContext_);
}

HRESULT CMarkedSeekBar::SetContent(IRovaTimeLineFilePlayer* player, INOUT_MANAGER_PTR inOut, IJovMarkerManager* markers,
                                   std::shared_ptr<CTimeLineFileManager> files, INT offset,
                                   IPaxContentParser* contentParser) {
  if (!player) return ClearContent();
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  // The old pop-up's worker is joined before its player goes.
  hover_.reset();
  hover_ = std::make_unique<CTimeLineThumbnailWnd>(settings_.Get(), player);
  platform::ComPtr<IRovaVideoInfo> format;
  if (SUCCEEDED(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
    const UINT64 rate = format->GetFrameRate();
    rateNumerator_ = static_cast<INT>(RovaPairFirst(rate));
    rateDenominator_ = static_cast<INT>(RovaPairSecond(rate));
  }
  // SetViewLength recomputes the steps only when the length changes on a visible bar, so the new
  // frame rate is taken into account here.
  steps_ = UpdateRulerSteps(view_.length, rateNumerator_, rateDenominator_);
  // Must come before SetViewLength, which zooms about the cursor; a position from the previous
  // content would shift the new view.
  cursor_ = 0;
  INT total = 0;
  // A count that cannot be read stays 0.
  (void)player->GetTotalFrameCount(&total);
  // Set before the length, because SetViewLength reads the total for the view start and the scroll
  // range. Giving it the total as length then shows the whole content.
  view_.total = total;
  SetViewLength(total);
  // The parameter is empty from here on, so later steps have to use the member, as the thumbnail
  // worker's start does.
  inOut_ = std::move(inOut);
  files_ = std::move(files);
  const HWND self = platform::ui::HandleOf(this);
  if (files_) {
    // The workers read the target window: it changes only while they are stopped.
    files_->StopHeadTailThumbnailThread();
    files_->StopWaveformCacheThread();
    files_->SetTargetWindow(self);
    if (product_ && product_->IsPlayerFeatureEnabled(kSeekBarFeatureHeadTailThumbnails))
      files_->StartHeadTailThumbnailThread();
    if (product_ && product_->IsPlayerFeatureEnabled(kSeekBarFeatureWaveform)) files_->StartWaveformCacheThread();
  }
  markers_ = platform::ComPtr<IJovMarkerManager>(markers);
  contentParser_ = platform::ComPtr<IPaxContentParser>(contentParser);
  resampler_ = std::make_unique<CWaveformCacheResampler>(log_.Get());
  resampler_->Start(self);
  timeCodeOffset_ = offset;
  // Started after the player and the ranges are bound, since it takes both. It is given the main
  // window, not this one.
  thumbnails_.Start(player_.Get(), inOut_, platform::ui::MainWindow());
  Redraw();
  return S_OK;
}

// The thumbnail and still workers and the pop-up go first because they use the player and the
// marks released below them. An edge drag in progress is dropped without a DragEnded notification.
HRESULT CMarkedSeekBar::ClearContent() {
  thumbnails_.Stop();
  stillWorker_.Stop();
  hover_.reset();
  dragState_ = DragIdle;
  drag_.reset();
  player_.Reset();
  inOut_.reset();
  markers_.Reset();
  files_.reset();
  contentParser_.Reset();
  resampler_.reset();
  view_.total = 0;
  view_.start = 0;
  // A zero length is the mark of an empty bar: mouse presses and SetCursorPosition return early on
  // it.
  view_.length = 0;
  timeCodeOffset_ = 0;
  Redraw();
  return S_OK;
}

INT CMarkedSeekBar::ClientWidth() const { return width(); }

// The height is held at 0 for a widget shorter than its scroll bar, for instance before its first
// layout.
QRect CMarkedSeekBar::ClientRect() const { return QRect(0, 0, width(), std::max(0, height() - scrollBar_->height())); }

void CMarkedSeekBar::SetViewLength(INT64 frames) {
  if (frames == view_.length) return;
  // The zoom needs the length before and after the change, so the old view is copied before it is
  // overwritten.
  const SeekBarView old = view_;
  view_.length = frames;
  // A hidden bar may not have its final width yet, so start, ruler steps and scroll bar are left
  // as they are and only the new length is kept.
  if (!isVisible()) return;
  view_.width = ClientWidth();
  view_.start = ZoomViewStart(SeekBarView{old.total, old.start, old.length, view_.width}, cursor_, frames);
  steps_ = UpdateRulerSteps(frames, rateNumerator_, rateDenominator_);
  UpdateScrollBar();
  Redraw();
}

void CMarkedSeekBar::UpdateScrollBar() {
  // setRange and setValue can emit valueChanged, and OnScrolled would then replace view_.start
  // with one worked back from the scroll position.
  const QSignalBlocker quiet(scrollBar_);
  scrollBar_->setEnabled(view_.length != view_.total);
  // Checked after setEnabled, so an empty bar, where length and total are both 0, still gets its
  // scroll bar disabled.
  if (view_.length == 0) return;
  const SeekBarScrollInfo info = ScrollInfoOf(view_, ClientWidth());
  // Windows scrolls up to maximum - page + 1; Qt's maximum is that position.
  scrollBar_->setRange(0, static_cast<int>(std::max<INT64>(0, info.maximum - info.page + 1)));
  scrollBar_->setPageStep(static_cast<int>(info.page));
  // One step is a tenth of a page and at least 1: a page of 100 steps by 10, a page of 5 by 1.
  // AutoScroll moves by this amount.
  scrollBar_->setSingleStep(static_cast<int>(std::max<INT64>(1, info.page / 10)));
  scrollBar_->setValue(static_cast<int>(info.position));
}

void CMarkedSeekBar::SetCursorPosition(INT64 frame) {
  if (view_.length == 0) return;
  // With 250 frames the cursor stays within 0 to 249. The outer max decides when the total is 0,
  // giving 0 and not -1. No notification is sent here; the mouse handlers send their own.
  cursor_ = std::max<INT64>(0, std::min(frame, view_.total - 1));
  view_.width = ClientWidth();
  view_.start = ScrollToCursor(view_, cursor_);
  const int position = static_cast<int>(ScrollInfoOf(view_, ClientWidth()).position);
  if (position != scrollBar_->value()) {
    // Blocked so that the start just computed by ScrollToCursor is not replaced by the one
    // OnScrolled would derive from this position.
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setValue(position);
  }
  Redraw();
}

// Only the view moves; the cursor keeps its frame and may scroll out of sight.
void CMarkedSeekBar::OnScrolled(int position) {
  view_.width = ClientWidth();
  view_.start = ViewStartAtScrollPosition(view_, position, ClientWidth());
  Redraw();
}

// Acts only when x is outside the bar. triggerAction emits valueChanged, so view_.start has
// already moved on return and callers must map x to a frame after this call, not before. Scrolling
// is driven by mouse moves alone: a pointer held still outside does not scroll.
void CMarkedSeekBar::AutoScroll(int x) {
  if (x < 0) scrollBar_->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (x > ClientWidth()) scrollBar_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void CMarkedSeekBar::resizeEvent(QResizeEvent*) {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  scrollBar_->setGeometry(0, height() - extent, width(), extent);
  view_.width = ClientWidth();
  UpdateScrollBar();
}

// Computed afresh on each call and not cached, so a changed setting or track count shows at the
// next use. Painting, hit tests and the header's heights must go through here to agree with each
// other.
SeekBarGeometry CMarkedSeekBar::LayOut() {
  SeekBarGeometryInput input;
  input.dpiY = dpiY_;
  input.trackCount = files_ ? files_->GetTrackCount() : 0;
  if (settings_) {
    input.timelineHeightType = settings_->GetTimelineHeightType();
    input.waveformRows =
        product_ && product_->IsPlayerFeatureEnabled(kSeekBarFeatureWaveform) && settings_->GetWaveformShowType() == 2;
    input.waveformHeightType = settings_->GetWaveformHeightType();
  }
  return SeekBarGeometry::Of(input);
}

INT CMarkedSeekBar::GetRequiredHeight() {
  return LayOut().RequiredHeight(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

INT CMarkedSeekBar::GetTrackRowHeight() { return LayOut().rowHeight; }

INT CMarkedSeekBar::GetWaveformRowHeight() { return LayOut().waveformHeight; }

INT CMarkedSeekBar::GetTrackRowBaseHeight() {
  const std::shared_ptr<QImage>& row = pictures_[TrackRow];
  // The cast drops the fraction: a picture 30 high at scale 1.25 gives 37. The constant stands in
  // when the picture did not load.
  return static_cast<INT>(static_cast<float>(row ? row->height() : kTrackRowPictureHeight) * dpiY_);
}

// Markers and file positions come sorted and are searched where they lie;
// the IN and OUT points of the current preset's ranges, which may overlap,
// are looked at once each, under the ranges' lock.
JumpSearch CMarkedSeekBar::SearchJumps(INT frame) {
  JumpSearch search(frame);
  if (markers_) search.Search(*markers_->GetMarkerPositions(), &MarkerPosition::first);
  if (files_) search.Search(files_->GetPositions());
  if (inOut_) {
    // Held to the end of this block, so the ranges cannot change under the loops by anyone who
    // takes the same lock.
    CAutoLock held(&inOut_->GetLock());
    for (INT track = 0; track < inOut_->GetTrackCount(); ++track)
      if (const TRACK_INOUT_PTR ranges = inOut_->GetTrackInOut(track))
        for (const IN_OUT_W_IMAGE_INFO_PTR& range : ranges->timeOrder) {
          if (!range) continue;
          // -1 means the end is not set; passing it on would offer a jump to a frame that does not
          // exist.
          if (range->in != -1) search.Consider(range->in);
          if (range->out != -1) search.Consider(range->out);
        }
  }
  return search;
}

INT CMarkedSeekBar::GetPrevMarkPosition(INT frame) { return SearchJumps(frame).Prev(); }

INT CMarkedSeekBar::GetNextMarkPosition(INT frame) { return SearchJumps(frame).Next(static_cast<INT>(view_.total)); }

INT CMarkedSeekBar::HitTestMarker(POINT point, RECT* iconRect) {
  if (!markers_) return -1;
  view_.width = ClientWidth();
  // The leading :: picks the free function; without it the name would resolve to this member.
  return ::HitTestMarker(*markers_->GetMarkerPositions(), view_, ClientWidth(), LayOut(),
                         MarkerIconSize::Of(dpiX_, dpiY_), point, iconRect);
}

// The index in the result is the track number, so a track without ranges still gets its entry.
TrackRanges CMarkedSeekBar::RangesOfTracks() {
  TrackRanges tracks;
  CInOutEditor editor = Editor();
  const INT count = files_ ? files_->GetTrackCount() : 0;
  for (INT track = 0; track < count; ++track) tracks.push_back(editor.RangesInTimeOrder(track));
  return tracks;
}

InOutEdgeHit CMarkedSeekBar::HitTestInOutEdge(POINT point) {
  if (!inOut_) return {};
  view_.width = ClientWidth();
  return ::HitTestInOutEdge(RangesOfTracks(), view_, LayOut(), dpiX_, point);
}

INT CMarkedSeekBar::HitTestTrack(POINT point, INT* track, INT* rowTop) {
  view_.width = ClientWidth();
  const SeekBarGeometry geometry = LayOut();
  // A point above the rows must be refused before the division, which rounds toward zero: one
  // pixel above the area would otherwise count as row 0. A zero pitch would divide by zero.
  if (!player_ || view_.width == 0 || point.y < geometry.TrackAreaTop() || geometry.TrackPitch() == 0) return -1;
  // With the area starting at 40 and a pitch of 50, y = 130 gives (130 - 40) / 50 = row 1.
  const INT row = (point.y - geometry.TrackAreaTop()) / geometry.TrackPitch();
  if (row >= geometry.trackCount) return -1;
  const INT frame = static_cast<INT>(FrameAt(point.x));
  const auto files = platform::QueryAs<IRovaTimeLineFilePlayer2>(player_.Get());
  // No file details are wanted, so all outputs are null; the call's success alone says that a file
  // covers the frame. The caller's track and rowTop are written only past this test.
  if (!files || FAILED(files->GetFileInfoAtFrame(row, frame, nullptr, nullptr, nullptr, nullptr))) return -1;
  if (track) *track = row;
  if (rowTop) *rowTop = geometry.RowTop(row);
  return frame;
}

// Made anew for each use, so it has the current ranges and total. Its callback captures this bar,
// so an editor must not outlive it. What a drag needs between mouse events is kept in drag_, not
// in the editor.
CInOutEditor CMarkedSeekBar::Editor() {
  return CInOutEditor(inOut_, static_cast<INT>(view_.total),
                      [this](INT track, INT frame) { thumbnails_.Push(track, frame); });
}

std::vector<INT> CMarkedSeekBar::TargetTracks() {
  std::vector<INT> tracks;
  if (!player_) return tracks;
  // A player with this interface can have several tracks selected, or none; an empty list then
  // makes an edit touch nothing, though EditAtCursor still returns S_OK. Other players give their
  // first selected track.
  if (const auto selection = platform::QueryAs<IRovaPlayerTrackSelection>(player_.Get())) {
    const INT count = selection->GetSelectedTrackCount();
    for (INT i = 0; i < count; ++i)
      if (const INT track = selection->GetSelectedTrack(i); track >= 0) tracks.push_back(track);
    return tracks;
  }
  tracks.push_back(player_->GetFirstSelectedTrack());
  return tracks;
}

template <typename Edit>
HRESULT CMarkedSeekBar::EditAtCursor(bool needsFrames, Edit edit) {
  // Deleting passes false for needsFrames, so ranges can be removed even when the content reports
  // no frames.
  if (!inOut_ || (needsFrames && view_.total == 0)) return kNothingDone;
  CInOutEditor editor = Editor();
  const INT at = static_cast<INT>(cursor_);
  // Each track's own result stands alone: a refusal on one leaves the others.
  for (const INT track : TargetTracks()) edit(editor, track, at);
  Redraw();
  return S_OK;
}

HRESULT CMarkedSeekBar::SetInAtCursor() {
  return EditAtCursor(true, [](CInOutEditor& editor, INT track, INT at) { (void)editor.AddIn(track, at); });
}

HRESULT CMarkedSeekBar::SetOutAtCursor() {
  return EditAtCursor(true, [](CInOutEditor& editor, INT track, INT at) { (void)editor.AddOut(track, at); });
}

HRESULT CMarkedSeekBar::MoveInAtCursor() {
  return EditAtCursor(true, [](CInOutEditor& editor, INT track, INT at) { (void)editor.MoveIn(track, at); });
}

HRESULT CMarkedSeekBar::MoveOutAtCursor() {
  return EditAtCursor(true, [](CInOutEditor& editor, INT track, INT at) { (void)editor.MoveOut(track, at); });
}

HRESULT CMarkedSeekBar::DivideAtCursor() {
  return EditAtCursor(true, [](CInOutEditor& editor, INT track, INT at) { (void)editor.DivideInOut(track, at); });
}

HRESULT CMarkedSeekBar::DeleteInOutAtCursor() {
  return EditAtCursor(false, [](CInOutEditor& editor, INT track, INT at) { (void)editor.DeleteInOut(track, at); });
}

// Covers every track of the file manager, whatever the selection; without a manager the count
// passed is 0.
HRESULT CMarkedSeekBar::DeleteAllInOut() {
  if (!inOut_) return kNothingDone;
  const HRESULT result = Editor().DeleteAllInOut(files_ ? files_->GetTrackCount() : 0);
  Redraw();
  return result;
}

bool CMarkedSeekBar::FindInOutAt(INT track, INT frame, IN_OUT_W_IMAGE_INFO_PTR& range) {
  // Both -1 defaults are resolved before the search; range is overwritten even when nothing is
  // found and is then null.
  if (track == -1 && player_) track = player_->GetFirstSelectedTrack();
  if (frame == -1) frame = static_cast<INT>(cursor_);
  range = Editor().FindInOutAt(track, frame);
  return range != nullptr;
}

// Gathers what a still needs at this moment, so the worker has its own references and does not
// read the bar's members. Settings are read now; a later change does not reach a still already
// under way.
CSeekBarStills::Content CMarkedSeekBar::StillContent() const {
  return CSeekBarStills::Content{platform::ComPtr<IJovLogWriter>(log_.Get()),
                                 StillSettings::Read(settings_.Get()),
                                 product_,
                                 player_,
                                 markers_,
                                 contentParser_,
                                 annotation_,
                                 platform::ui::MainWindow()};
}

HRESULT CMarkedSeekBar::CreateTrackStill(INT track) {
  if (!player_ || !markers_) return E_FAIL;
  return CSeekBarStills(StillContent()).CreateTrackStill(track, static_cast<INT>(cursor_));
}

HRESULT CMarkedSeekBar::CreateCompositeStill() {
  if (!player_ || !markers_) return E_FAIL;
  return CSeekBarStills(StillContent()).CreateCompositeStill(static_cast<INT>(cursor_));
}

// Reports S_OK even when there is no content and nothing was started.
HRESULT CMarkedSeekBar::StartUserMarkerStillThread() {
  if (player_ && markers_) stillWorker_.Start(settings_.Get(), StillContent());
  return S_OK;
}

HRESULT CMarkedSeekBar::OnOpenInOutFile() {
  if (!inOut_) return kNothingDone;
  const auto path =
      platform::ui::CurrentServices().files->OpenFile(nullptr, L"", L"", L"In/Out Files (*.xml);;All Files (*)");
  if (!path) return kNothingDone;
  // A failed load returns its own code, with no thumbnails queued and no change message posted.
  const HRESULT loaded = inOut_->Load(path->c_str());
  if (FAILED(loaded)) return loaded;
  CInOutEditor editor = Editor();
  for (INT track = 0; track < inOut_->GetTrackCount(); ++track)
    for (const auto& range : editor.RangesInTimeOrder(track)) {
      thumbnails_.Push(track, range->in);
      thumbnails_.Push(track, range->out);
    }
  PostInOutChanged(0);
  return loaded;
}

HRESULT CMarkedSeekBar::RequestAllInOutThumbnails() {
  if (!inOut_) return S_OK;
  // The editor reads the current preset, so the loop selects each one in turn and the user's
  // choice must be put back at the end. A return added inside the loop would leave the wrong
  // preset selected.
  const INT remembered = inOut_->GetCurrentPreset();
  const bool presets = product_ && product_->IsPlayerFeatureEnabled(kSeekBarFeatureInOutPresets);
  const INT presetCount = presets ? CInOutManager::kPresetCount : 1;
  const INT trackCount = files_ ? files_->GetTrackCount() : 0;
  CInOutEditor editor = Editor();
  for (INT preset = 0; preset < presetCount; ++preset) {
    inOut_->SelectPreset(preset);
    for (INT track = 0; track < trackCount; ++track)
      for (const auto& range : editor.RangesInTimeOrder(track)) {
        thumbnails_.Push(track, range->in);
        thumbnails_.Push(track, range->out);
      }
  }
  inOut_->SelectPreset(remembered);
  return S_OK;
}

LRESULT CMarkedSeekBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kHorizontalScrollMessage && (wParam & 0xFFFF) == kScrollRight) {
    // Goes through valueChanged to OnScrolled, which moves the view and repaints.
    scrollBar_->triggerAction(QAbstractSlider::SliderToMaximum);
    return 0;
  }
  if (message != WM_HEAD_TAIL_THUMBNAILS_READY && message != WM_WAVEFORM_DATA_READY) return 0;
  view_.width = ClientWidth();
  // Repaint only when the span can be on screen.
  if (PixelOf(static_cast<INT64>(lParam)) < 0) return 0;
  // wParam is the first frame of the span and lParam its last. A span ending left of pixel 0 was
  // dropped above; here one starting past the right edge is, such as pixel 900 on a bar 800 wide.
  if (PixelOf(static_cast<INT64>(wParam)) <= view_.width) Redraw();
  return 0;
}

void CMarkedSeekBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (view_.length == 0) return;
  const POINT point = PointOf(*event);
  // The order sets the priority where targets overlap: a marker wins over a range edge, and an
  // edge over moving the cursor. A marker click leaves the drag state idle, so the following
  // release only repaints.
  const INT marker = HitTestMarker(point);
  if (marker >= 0) {
    Notify(SeekBarNotify_MarkerClicked, marker);
  } else if (const InOutEdgeHit edge = HitTestInOutEdge(point); edge.range) {
    BeginEdgeDrag(edge);
  } else {
    dragState_ = DragCursor;
    SetCursorPosition(FrameAt(point.x));
    Notify(SeekBarNotify_CursorMoved, static_cast<INT>(cursor_));
  }
  Redraw();
}

void CMarkedSeekBar::mouseMoveEvent(QMouseEvent* event) {
  const POINT point = PointOf(*event);
  switch (dragState_) {
    case DragCursor:
      HideHoverWindow();
      // Qt keeps sending moves to the pressed widget, so x can be negative or beyond the width.
      // Scrolling comes first so that FrameAt maps x in the view after the scroll.
      AutoScroll(point.x);
      SetCursorPosition(FrameAt(point.x));
      Notify(SeekBarNotify_CursorMoved, static_cast<INT>(cursor_));
      return;
    case DragInEdge:
    case DragOutEdge:
      HideHoverWindow();
      AutoScroll(point.x);
      UpdateEdgeDrag(point.x);
      return;
    case DragIdle:
      UpdateHoverMarker(point);
      UpdateHoverWindow(point);
      setCursor(HitTestInOutEdge(point).range ? Qt::SizeHorCursor : Qt::ArrowCursor);
      return;
  }
}

void CMarkedSeekBar::leaveEvent(QEvent* event) {
  HideHoverWindow();
  QWidget::leaveEvent(event);
}

void CMarkedSeekBar::UpdateHoverWindow(POINT point) {
  if (!hover_) return;
  PlayState state = PlayState_Stopped;
  // Fails only for a null pointer.
  if (player_) (void)player_->GetPlayState(&state);
  INT track = -1;
  INT rowTop = 0;
  // -1 hides the pop-up: while playing, without settings, with thumbnails set to type 0, or off
  // any file. ShowHoverWindow uses settings_ unchecked and relies on this test.
  const INT frame = state == PlayState_Playing || !settings_ || settings_->GetTimelineThumbnailType() == 0
                        ? -1
                        : HitTestTrack(point, &track, &rowTop);
  if (frame < 0)
    HideHoverWindow();
  else
    ShowHoverWindow(track, frame, rowTop, point.x);
}

void CMarkedSeekBar::ShowHoverWindow(INT track, INT frame, INT rowTop, int x) {
  // Only the displayed time code is shifted: with an offset of 1000, frame 25 reads as 1025, while
  // the pop-up still gets frame 25 for its picture.
  const INT shown = settings_->GetDisplayTimecodeMode() != 0 ? frame + timeCodeOffset_ : frame;
  TIME_CODE code{};
  // Drop-frame counting applies only to rates over 1001, such as 30000/1001, whatever the setting
  // says.
  FrameToTimeCode(shown, rateNumerator_, rateDenominator_, rateDenominator_ == 1001 && settings_->GetTcDropFrame(),
                  &code);
  hover_->ShowAt(mapToGlobal(QPoint(x, rowTop)), track, frame, code);
}

void CMarkedSeekBar::HideHoverWindow() {
  // The early return matters because this runs on each move of a drag; without it the focus would
  // be taken again every time.
  if (!hover_ || !hover_->isVisible()) return;
  hover_->hide();
  hover_->ClearPendingFrame();
  setFocus(Qt::OtherFocusReason);
}

void CMarkedSeekBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const POINT point = PointOf(*event);
  if (dragState_ == DragCursor) {
    // The release point can differ from the last move, so the cursor is set and reported once
    // more.
    SetCursorPosition(FrameAt(point.x));
    Notify(SeekBarNotify_CursorMoved, static_cast<INT>(cursor_));
    dragState_ = DragIdle;
  } else if (dragState_ == DragInEdge || dragState_ == DragOutEdge) {
    EndEdgeDrag(point.x);
  }
  Redraw();
}

void CMarkedSeekBar::UpdateHoverMarker(POINT point) {
  RECT icon{};
  if (HitTestMarker(point, &icon) < 0) icon = RECT{};
  // Most moves change nothing, so a repaint is asked for only when the icon changes, and then just
  // for the old and the new icon. An empty rectangle stands for no marker.
  if (SameRect(icon, hoverMarker_)) return;
  update(QRectOf(hoverMarker_));
  update(QRectOf(icon));
  hoverMarker_ = icon;
}

void CMarkedSeekBar::BeginEdgeDrag(const InOutEdgeHit& hit) {
  // A hit on the range's IN frame drags IN, and any other drags OUT: in a range from 100 to 200,
  // frame 200 moves OUT. Where both ends share one frame, IN is taken.
  dragState_ = hit.frame != hit.range->in ? DragOutEdge : DragInEdge;
  // The overlays of the old range would show over the new one while it moves.
  INT tracks = 0;
  // Fails only for a null pointer.
  (void)player_->GetTrackCount(&tracks);
  for (INT track = 0; track < tracks; ++track) {
    INT files = 0;
    if (FAILED(player_->GetFileCount(track, &files))) continue;
    for (INT index = 0; index < files; ++index) {
      platform::ComPtr<IRovaFileReader> reader;
      if (FAILED(player_->GetFileInfo(track, index, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr)))
        continue;
      // Readers without this interface have no overlays to clear and are passed over, like files
      // whose information cannot be read.
      if (const auto overlays = platform::QueryAs<IRovaFileReaderImageOverlayControl>(reader.Get()))
        overlays->ClearOverlays();
    }
  }
  Notify(SeekBarNotify_DragStarted, static_cast<INT>(cursor_));
  drag_ = Editor().BeginEdgeDrag(hit.track, hit.range);
}

void CMarkedSeekBar::UpdateEdgeDrag(int x) {
  if (!drag_) return;
  const bool inEdge = dragState_ == DragInEdge;
  // An empty result means the edge did not move, so there is neither a notification nor a repaint.
  const auto moved = Editor().UpdateEdgeDrag(*drag_, inEdge, static_cast<INT>(FrameAt(x)));
  if (!moved) return;
  Notify(inEdge ? SeekBarNotify_InMoved : SeekBarNotify_OutMoved, *moved);
  Redraw();
}

// The release point is applied before the drag is closed. dragState_ is reset last because
// UpdateEdgeDrag reads it to know which edge moves, so the DragEnded callback still runs in the
// drag state.
void CMarkedSeekBar::EndEdgeDrag(int x) {
  UpdateEdgeDrag(x);
  if (drag_) (void)Editor().EndEdgeDrag(*drag_);
  drag_.reset();
  Notify(SeekBarNotify_DragEnded, static_cast<INT>(cursor_));
  dragState_ = DragIdle;
}

void CMarkedSeekBar::wheelEvent(QWheelEvent* event) {
  const auto input = platform::ui::InputMessageOf(*this, *event);
  // Without Ctrl the base class gets the event, which leaves it to the parent widget. With Ctrl
  // the bar does not zoom itself: the parent is sent the step, and accepting the event keeps it
  // from arriving there a second time as a plain wheel event.
  if (!(event->modifiers() & Qt::ControlModifier) || !input) return QWidget::wheelEvent(event);
  platform::ui::PostMessage(platform::ui::HandleOf(parentWidget()), WM_SEEKBAR_ZOOM_STEP, input->wParam, input->lParam);
  event->accept();
}

void CMarkedSeekBar::contextMenuEvent(QContextMenuEvent* event) {
  // wParam carries this bar's window handle and lParam the position in screen coordinates, so the
  // parent can place a menu without converting.
  platform::ui::PostMessage(platform::ui::HandleOf(parentWidget()), WM_SEEKBAR_CONTEXT_MENU,
                            reinterpret_cast<WPARAM>(platform::ui::HandleOf(this)), PointParam(event->globalPos()));
}
