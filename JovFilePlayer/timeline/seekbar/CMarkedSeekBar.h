#pragma once
// The zoomable seek bar of the timeline window: a time ruler on top, per
// track a row with the movie files the player placed there (head and tail
// thumbnails, image-overlay bars, the audio waveform), the in/out ranges of
// the current preset over the rows, the markers in a band at the bottom and
// the cursor as an inverted line. Clicks and drags move the cursor, drag
// the edges of ranges and pick markers; Ctrl+wheel and the context menu are
// posted to the parent (WM_SEEKBAR_ZOOM_STEP, WM_SEEKBAR_CONTEXT_MENU).
// Resting over a track's file shows the hover pop-up with that frame while
// the player does not play. The bar edits ranges at the cursor, takes
// stills, and runs the in/out thumbnail and user-marker still workers. It
// is the seek bar the timeline header stands beside.
//
// Threads: UI thread only. Workers (the bar's, the file manager's, the
// waveform resampler) report by posted messages: WM_HEAD_TAIL_THUMBNAILS_READY
// and WM_WAVEFORM_DATA_READY to the bar, WM_INOUT_THUMBNAIL_DONE and
// WM_MARKER_LIST_CHANGED to the main window.

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/header/CTimeLineThumbnailWnd.h"
#include "JovFilePlayer/timeline/header/IHeaderSeekBar.h"
#include "JovFilePlayer/timeline/seekbar/AnnotationOverlay.h"
#include "JovFilePlayer/timeline/seekbar/CInOutEditor.h"
#include "JovFilePlayer/timeline/seekbar/CInOutThumbnailWorker.h"
#include "JovFilePlayer/timeline/seekbar/CUserMarkerStillWorker.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarGeometry.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarHitTests.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarJumps.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarMapping.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarRuler.h"
#include "JovFilePlayer/timeline/seekbar/SeekBarStills.h"
#include "JovFilePlayer/timeline/waveform/CWaveformCacheResampler.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "PaxContentParser.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class QScrollBar;
class QPainter;

// What the bar tells the timeline window; value is the second argument.
enum SeekBarNotifyCode : INT {
  SeekBarNotify_CursorMoved = 1,    // new cursor frame
  SeekBarNotify_DragStarted = 2,    // cursor frame
  SeekBarNotify_DragEnded = 3,      // cursor frame
  SeekBarNotify_InMoved = 4,        // new IN frame
  SeekBarNotify_OutMoved = 5,       // new OUT frame
  SeekBarNotify_MarkerClicked = 6,  // the marker's frame
};

inline constexpr UINT WM_SEEKBAR_CONTEXT_MENU = 0x9027;

// Product features the bar reads.
inline constexpr INT kSeekBarFeatureHeadTailThumbnails = 8;
inline constexpr INT kSeekBarFeatureInOutPresets = 13;
inline constexpr INT kSeekBarFeatureImageOverlays = 16;
inline constexpr INT kSeekBarFeatureWaveform = 17;

class CMarkedSeekBar : public QWidget, public platform::ui::MessageTarget, public IHeaderSeekBar {
 public:
  static constexpr int kControlId = 325;
  // WM_HSCROLL as the header posts it at the end of its near-end step.
  static constexpr UINT kHorizontalScrollMessage = 0x0114;
  static constexpr WPARAM kScrollRight = 7;
  using NotifyCallback = void (*)(INT code, INT value, INT reserved, void* context);

  CMarkedSeekBar(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovLogWriter* log,
                 QWidget* parent = nullptr);
  // Stops the workers, then clears in/out thumbnails older than the
  // settings allow.
  ~CMarkedSeekBar() override;

  void SetNotifyCallback(NotifyCallback callback, void* context);
  // The frame hands the annotation window over once it has made it.
  void SetAnnotationOverlay(std::shared_ptr<IAnnotationOverlay> annotation) { annotation_ = std::move(annotation); }

  // Binds an opened content (without a player: ClearContent). offset is the
  // record start in frames. 0.
  [[nodiscard]] HRESULT SetContent(IRovaTimeLineFilePlayer* player, INOUT_MANAGER_PTR inOut, IJovMarkerManager* markers,
                                   std::shared_ptr<CTimeLineFileManager> files, INT offset,
                                   IPaxContentParser* contentParser);
  // Stops both workers before letting go of the content. 0.
  [[nodiscard]] HRESULT ClearContent();

  // Zoom about the cursor; nothing more than the length while hidden.
  void SetViewLength(INT64 frames) override;
  // Moves the cursor, scrolling it back into view.
  void SetCursorPosition(INT64 frame) override;
  INT GetRequiredHeight();
  INT GetTrackRowHeight();
  INT GetWaveformRowHeight() override;
  INT GetPrevMarkPosition(INT frame);
  INT GetNextMarkPosition(INT frame);

  // The header's view of the bar.
  INT GetHeaderBandHeight() override { return LayOut().headerHeight; }
  INT GetTrackRowBaseHeight() override;
  INT GetTotalFrameCount() override { return static_cast<INT>(view_.total); }
  HWND GetWindow() override { return platform::ui::HandleOf(this); }

  INT64 GetViewStart() const { return view_.start; }
  INT64 GetViewLength() const override { return view_.length; }
  INT64 GetTotalFrames() const { return view_.total; }
  INT64 GetCursor() const { return cursor_; }
  RulerSteps GetRulerSteps() const { return steps_; }
  // The bands as the settings lay them out now.
  SeekBarGeometry Geometry() { return LayOut(); }
  // Pixel and frame under the view as it stands.
  INT PixelOf(INT64 frame) const { return PixelOfFrame(view_, frame); }
  INT64 FrameAt(INT x) const { return FrameAtPixel(view_, x); }

  // The frame of the marker icon under the point and the icon; -1 when none.
  INT HitTestMarker(POINT point, RECT* iconRect = nullptr);
  InOutEdgeHit HitTestInOutEdge(POINT point);
  // The frame under the point when a file of the track row there covers
  // it, with the track and the row's top; -1 otherwise.
  INT HitTestTrack(POINT point, INT* track, INT* rowTop);

  // Edits at the cursor for every selected track (1 without content or
  // frames; the delete forms only without content), 0 otherwise.
  [[nodiscard]] HRESULT SetInAtCursor();
  [[nodiscard]] HRESULT SetOutAtCursor();
  [[nodiscard]] HRESULT MoveInAtCursor();
  [[nodiscard]] HRESULT MoveOutAtCursor();
  [[nodiscard]] HRESULT DivideAtCursor();
  [[nodiscard]] HRESULT DeleteInOutAtCursor();
  [[nodiscard]] HRESULT DeleteAllInOut();
  // The range strictly holding frame; track -1 the first selected track, frame -1 the cursor.
  bool FindInOutAt(INT track, INT frame, IN_OUT_W_IMAGE_INFO_PTR& range);

  // Stills at the cursor as new user markers; the first failure, nothing posted.
  [[nodiscard]] HRESULT CreateTrackStill(INT track);
  [[nodiscard]] HRESULT CreateCompositeStill();
  // Loads an in/out file the user picks: 1 when cancelled, else the load's result.
  [[nodiscard]] HRESULT OnOpenInOutFile();
  // Queues the thumbnails of every range of every preset in use. 0.
  [[nodiscard]] HRESULT RequestAllInOutThumbnails();
  [[nodiscard]] HRESULT StartUserMarkerStillThread();
  void StopUserMarkerStillThread() { stillWorker_.Stop(); }
  void StopInOutThumbnailThread() { thumbnails_.Stop(); }

  // The hover pop-up of the bound content; null without one.
  CTimeLineThumbnailWnd* HoverWindow() const { return hover_.get(); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  enum DragState { DragIdle = 0, DragCursor = 1, DragInEdge = 2, DragOutEdge = 3 };
  enum Picture { HeaderBand, TrackRow, WaveformRow, MarkerBand, ClipMarkerSprite, MarkerSprite, PictureCount };

  void Notify(INT code, INT value);
  CInOutEditor Editor();
  std::vector<INT> TargetTracks();
  template <typename Edit>
  [[nodiscard]] HRESULT EditAtCursor(bool needsFrames, Edit edit);
  SeekBarGeometry LayOut();
  TrackRanges RangesOfTracks();
  JumpSearch SearchJumps(INT frame);
  INT ClientWidth() const;
  // The bands above the scroll bar, which alone a repaint of the bar covers.
  QRect ClientRect() const;
  void Redraw() { update(ClientRect()); }
  void UpdateScrollBar();
  void OnScrolled(int position);
  void AutoScroll(int x);
  void BeginEdgeDrag(const InOutEdgeHit& hit);
  void UpdateEdgeDrag(int x);
  void EndEdgeDrag(int x);
  void UpdateHoverMarker(POINT point);
  void UpdateHoverWindow(POINT point);
  void ShowHoverWindow(INT track, INT frame, INT rowTop, int x);
  void HideHoverWindow();
  CSeekBarStills::Content StillContent() const;
  void DeleteOldInOutThumbnails();

  // What the marker layer was drawn for.
  struct MarkerLayerKey {
    SeekBarView view;
    RECT hover{};
    INT bandTop = 0;
    INT bandHeight = 0;
    MarkerPositions positions;
    bool operator==(const MarkerLayerKey& other) const {
      return view.start == other.view.start && view.length == other.view.length && view.width == other.view.width &&
             hover.left == other.hover.left && hover.top == other.hover.top && hover.right == other.hover.right &&
             hover.bottom == other.hover.bottom && bandTop == other.bandTop && bandHeight == other.bandHeight &&
             (positions == other.positions || (positions && other.positions && *positions == *other.positions));
    }
  };

  // Painting, in the order of the steps.
  void PaintLayers(QPainter& painter);
  void PaintBands(QPainter& painter);
  void PaintFiles(QPainter& painter);
  void PaintHeadTailThumbnails(QPainter& painter, INT track, INT index, INT x0, INT x1, INT bodyWidth);
  void PaintOverlayBars(QPainter& painter);
  void PaintWaveforms(QPainter& painter);
  void PaintMarkers(QPainter& painter);
  void DrawTimeRuler(QPainter& painter);
  void DrawFrameRuler(QPainter& painter);
  void PaintRuler(QPainter& painter, const RulerMarks& marks);
  void PaintRanges(QImage& image);
  void PaintCursor(QImage& image);
  RulerView MakeRulerView() const;
  void MakeRulerFont();
  const QImage& SpriteColumn(INT markerType, int column);

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  NotifyCallback notify_ = nullptr;
  void* notifyContext_ = nullptr;

  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  INOUT_MANAGER_PTR inOut_;
  platform::ComPtr<IJovMarkerManager> markers_;
  std::shared_ptr<CTimeLineFileManager> files_;
  platform::ComPtr<IPaxContentParser> contentParser_;
  std::shared_ptr<IAnnotationOverlay> annotation_;
  std::unique_ptr<CWaveformCacheResampler> resampler_;

  SeekBarView view_;
  INT64 cursor_ = 0;
  INT rateNumerator_ = 0;
  INT rateDenominator_ = 1;
  RulerSteps steps_;
  INT timeCodeOffset_ = 0;
  float dpiX_ = 1.0f;
  float dpiY_ = 1.0f;
  SeekBarGeometry geometry_;
  RECT hoverMarker_{};
  DragState dragState_ = DragIdle;
  DRAGGING_IN_OUT_INFO_PTR drag_;

  QScrollBar* scrollBar_ = nullptr;
  std::shared_ptr<QImage> pictures_[PictureCount];
  QImage sprites_[2][4];
  bool spritesMade_ = false;
  QFont rulerFont_;
  QSize labelExtent_;
  bool rulerFontMade_ = false;
  QImage backBuffer_;
  QImage markerLayer_;
  MarkerLayerKey markerLayerKey_;

  CInOutThumbnailWorker thumbnails_;
  CUserMarkerStillWorker stillWorker_;
  std::unique_ptr<CTimeLineThumbnailWnd> hover_;
};
