/*
 * Edits a working copy of the preset's masks, one list per track, through an overlay on the
 * borrowed preview. DoModal sets up the window and posts a message that fills the track list; a
 * second posted message then loads the first track. Changing tracks reads the overlay back into
 * the working copy before loading the next one, and only accept copies the result into the preset.
 * Both ways out give the preview back and remember the window's place.
 */
#include "JovFilePlayer/dialogs/mask/CDlgMaskEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "JovFilePlayer/dialogs/mask/MaskDialogFrame.h"
#include "JovFilePlayer/dialogs/mask/UnchangedMasks.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringConfirm = 175;
constexpr UINT kStringDiscardQuestion = 183;
constexpr UINT kStringCaption = 212;

constexpr unsigned kNotifySelectionChange = 1;
// Player mode: masks applied to the pictures the preview shows.
constexpr INT kMaskModeFlag = 0x4;

// The reader of the track's file whose frames (end exclusive) hold the
// player's position, or null.
platform::ComPtr<IRovaFileReader> ReaderAtCurrentFrame(IRovaTimeLineFilePlayer* player, int track) {
  INT frame = 0;
  INT files = 0;
  if (FAILED(player->GetCurrentFrame(&frame)) || FAILED(player->GetFileCount(track, &files))) return {};
  for (INT file = 0; file < files; ++file) {
    // With files at 0 to 100 and 100 to 250, frame 100 belongs to the second. A file whose info
    // cannot be read is passed over.
    INT start = 0;
    INT end = 0;
    platform::ComPtr<IRovaFileReader> reader;
    if (SUCCEEDED(player->GetFileInfo(track, file, &start, &end, reader.ReleaseAndGetAddressOf(), nullptr)) &&
        start <= frame && frame < end)
      return reader;
  }
  return {};
}

// Null for a null reader or a failed call, which GeometryOf takes as a sign to use the output's
// format.
platform::ComPtr<IRovaVideoInfo> VideoInfoOf(IRovaFileReader* reader) {
  platform::ComPtr<IRovaVideoInfo> info;
  if (reader && FAILED(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()))) info.Reset();
  return info;
}

}  // namespace

CDlgMaskEdit::CDlgMaskEdit(MASK_PRESET_PTR preset, IJovPlayerSetting* settings, IJovLogWriter* log, QWidget* preview,
                           IRovaTimeLineFilePlayer* player, ChannelNameList channelNames, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      log_(log),
      preview_(preview),
      player_(player),
      channelNames_(std::move(channelNames)),
      preset_(std::move(preset)),
      combo_(new QComboBox(this)),
      previewArea_(NewPreviewArea(*this, kPreviewAreaId)),
      exit_(new QPushButton(QStringLiteral("Exit Editing"), this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Mask preset editing"));
  previewArea_->setGeometry(DialogUnitRect(*this, 0, 0, 491, 239));
  combo_->setObjectName(QString::number(kTrackComboId));
  combo_->setGeometry(DialogUnitRect(*this, 7, 247, 125, 12));
  exit_->setObjectName(QString::number(kExitId));
  // The default button, though Return never presses it.
  exit_->setAutoDefault(false);
  exit_->setDefault(true);
  exit_->setGeometry(DialogUnitRect(*this, 408, 245, 76, 14));
  resize(DialogUnitRect(*this, 0, 0, 491, 267).size());

  if (player_) {
    INT mode = 0;
    // Clears the one flag and leaves the other mode bits, so the preview shows the picture without
    // applied masks while they are edited.
    if (SUCCEEDED(player_->GetMode(&mode))) player_->SetMode(mode & ~kMaskModeFlag);
  }
  if (preset_) working_ = preset_->masks;
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] { OnTrackChange(); });
  connect(exit_, &QPushButton::clicked, this, [this] { accept(); });
}

CDlgMaskEdit::~CDlgMaskEdit() {
  // RestorePreview has normally dropped the overlay already; this covers a dialog destroyed
  // without accept or reject.
  if (overlay_) overlay_->Shutdown();
}

int CDlgMaskEdit::DoModal() {
  OnInitDialog();
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgMaskEdit::OnInitDialog() {
  layout_.Add(*previewArea_, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
  layout_.Add(*combo_, kAnchorLeft | kAnchorBottom);
  layout_.Add(*exit_, kAnchorRight | kAnchorBottom);
  // The anchors refer to the size laid out in the constructor, so they are noted before
  // PlaceWindow applies the remembered rectangle.
  layout_.Start(size());
  SetUpMaskDialog(*this);
  SwallowEnterKeys(*this);
  preview_.MoveInto(*previewArea_);
  setWindowTitle(QString::fromStdWString(FormatPlayerString(kStringCaption, preset_ ? preset_->name.c_str() : L"")));

  overlay_ =
      std::make_unique<CAnnotationWnd>(settings_.Get(), platform::ui::HandleOf(preview_.Window()), kMaskPalette, this);
  if (FAILED(overlay_->Create())) {
    // The dialog carries on without an overlay: tracks can still be switched, and loading and
    // storing masks do nothing.
    log_.Error(L"the mask overlay could not be created");
    overlay_.reset();
  } else {
    overlay_->SetPlayer(player_.Get());
    overlay_->UpdateZOrder();
    overlay_->SetShown(1);
    overlay_->UpdateOverlay();
  }

  if (settings_) PlaceWindow(*this, settings_->GetMaskEditWindowRect());
  // Done by hand because Qt may hold back the resize event of a window that is not shown yet.
  layout_.Apply(size());
  preview_.FillArea();
  // From here messages are handled and RestorePreview has something to undo.
  started_ = true;
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_MASK_EDIT_INIT, 0, 0);
}

LRESULT CDlgMaskEdit::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Messages still queued when the dialog has been wound up are dropped here.
  if (!started_) return 0;
  if (message == WM_MASK_EDIT_INIT) OnInitTracks();
  if (message == WM_COMMAND && (wParam & 0xFFFF) == kTrackComboId) OnTrackChange();
  return 0;
}

void CDlgMaskEdit::OnInitTracks() {
  UpdateOverlay();
  INT tracks = 0;
  if (player_ && FAILED(player_->GetTrackCount(&tracks))) tracks = 0;
  {
    // The first item added becomes current and would signal a track change in the middle of
    // filling; the message posted below triggers it once the list is complete.
    const QSignalBlocker quiet(combo_);
    for (INT track = 0; track < std::min<INT>(tracks, kMaskPresetTrackCount); ++track) {
      const bool named = channelNames_ && static_cast<std::size_t>(track) < channelNames_->size();
      // The track number is stored as item data, which OnTrackChange reads. A track without a name
      // still gets its row, with empty text.
      combo_->addItem(named ? QString::fromStdWString((*channelNames_)[static_cast<std::size_t>(track)]) : QString(),
                      track);
    }
    combo_->setCurrentIndex(combo_->count() > 0 ? 0 : -1);
  }
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_COMMAND,
                            static_cast<WPARAM>((kNotifySelectionChange << 16) | kTrackComboId), 0);
}

void CDlgMaskEdit::OnTrackChange() {
  if (combo_->currentIndex() < 0) return;
  const int track = combo_->currentData().toInt();
  // One change can arrive twice, by the combo's signal and by a command message; the second must
  // not store and reload the masks.
  if (track == shownTrack_) return;
  // The overlay still holds the old track's masks, so they have to be read back before
  // LoadTrackMasks replaces them.
  if (shownTrack_ >= 0) StoreTrackMasks(shownTrack_);
  if (player_) player_->SetLayout(kSingleTrackLayout + track);
  LoadTrackMasks(track);
  shownTrack_ = track;
}

// Gathers what converting between video and overlay coordinates needs: the drawing rectangle, the
// picture's area in it and the video size. Empty when the player, its output format, the preview
// rectangle or the picture area is not to be had.
std::optional<CDlgMaskEdit::TrackGeometry> CDlgMaskEdit::GeometryOf(int track) const {
  if (!player_) return std::nullopt;
  platform::ComPtr<IRovaVideoInfo> output;
  if (FAILED(player_->GetOutputVideoInfo(output.ReleaseAndGetAddressOf())) || !output) return std::nullopt;
  platform::ComPtr<IRovaVideoInfo> video = output;
  const platform::ComPtr<IRovaFileReader> reader = ReaderAtCurrentFrame(player_.Get(), track);
  // The file at the current position decides the picture's shape; in a gap, or if its format
  // cannot be read, the output's shape stands in.
  if (platform::ComPtr<IRovaVideoInfo> own = VideoInfoOf(reader.Get())) video = own;
  RECT preview{};
  if (FAILED(player_->GetPreviewWindowRect(&preview))) return std::nullopt;
  // Only the size is kept: a preview from (100, 50) to (740, 410) draws in 0, 0, 640, 360.
  const SIZE draw{preview.right - preview.left, preview.bottom - preview.top};
  const PictureShape picture = ShapeOf(*video);
  const std::optional<RECT> area = MaskPictureArea(draw, ShapeOf(*output), picture);
  if (!area) return std::nullopt;
  return TrackGeometry{RECT{0, 0, draw.cx, draw.cy}, *area, SIZE{picture.width, picture.height}};
}

void CDlgMaskEdit::LoadTrackMasks(int track) {
  // Stays false unless the masks really get onto the overlay, so a load that breaks off cannot
  // make StoreTrackMasks replace the track's masks with an empty set.
  shownOnOverlay_ = false;
  if (!overlay_) return;
  const std::optional<TrackGeometry> geometry = GeometryOf(track);
  if (!geometry) {
    // Takes the previous track's masks off the overlay.
    overlay_->Model()->SetMaskRects({}, RECT{}, RECT{}, SIZE{});
    return;
  }
  const std::vector<RECT>& masks = working_[static_cast<std::size_t>(track)];
  shownAsLoaded_.clear();
  // Video to overlay coordinates and back may round, so each mask is sent through alone and its
  // returned form kept. StoreTrackMasks hands these to KeepUnchangedMasks beside the originals, to
  // tell rounding from an edit.
  for (const RECT& mask : masks) {
    std::vector<RECT> back;
    overlay_->Model()->SetMaskRects({mask}, geometry->draw, geometry->area, geometry->video);
    overlay_->Model()->GetMaskRects(back, geometry->draw, geometry->area, geometry->video);
    // An empty entry for a mask that did not come back keeps this list index for index with the
    // masks.
    shownAsLoaded_.push_back(back.empty() ? std::nullopt : std::optional<RECT>(back.front()));
  }
  // Replaces the single mask left over from the last trial with the whole set.
  overlay_->Model()->SetMaskRects(masks, geometry->draw, geometry->area, geometry->video);
  shownOnOverlay_ = true;
}

void CDlgMaskEdit::StoreTrackMasks(int track) {
  if (!overlay_ || !shownOnOverlay_) return;
  // Converting through an area of no size would lose the rectangles.
  const std::optional<TrackGeometry> geometry = GeometryOf(track);
  if (!geometry) return;
  std::vector<RECT> returned;
  overlay_->Model()->GetMaskRects(returned, geometry->draw, geometry->area, geometry->video);
  std::vector<RECT>& masks = working_[static_cast<std::size_t>(track)];
  masks = KeepUnchangedMasks(masks, shownAsLoaded_, std::move(returned));
}

void CDlgMaskEdit::UpdateOverlay() {
  if (overlay_) overlay_->UpdateOverlay();
}

void CDlgMaskEdit::RestorePreview() {
  if (!started_) return;
  // Cleared first, so that a second call or a message coming in during the steps below does
  // nothing.
  started_ = false;
  preview_.GiveBack();
  if (settings_) {
    const RECT rect = WindowRectOf(*this);
    // A setting the document cannot take keeps its value before.
    (void)settings_->SetMaskEditWindowRect(&rect);
  }
  if (overlay_) {
    overlay_->Shutdown();
    overlay_.reset();
  }
}

void CDlgMaskEdit::accept() {
  // The shown track was not stored by a track change, and RestorePreview destroys the overlay, so
  // it must be read back now.
  if (shownTrack_ >= 0) StoreTrackMasks(shownTrack_);
  if (preset_) preset_->masks = working_;
  RestorePreview();
  QDialog::accept();
}

// Qt sends Escape and the window's close button here as well. No is the preselected answer, and
// anything but Yes leaves the dialog open with its edits intact.
void CDlgMaskEdit::reject() {
  log_.Info(L"confirm cancel");
  if (ShowCenteredMessageBox(platform::ui::HandleOf(this), LoadPlayerString(kStringDiscardQuestion),
                             LoadPlayerString(kStringConfirm), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    log_.Info(L"cancel aborted");
    return;
  }
  log_.Info(L"do cancel");
  RestorePreview();
  QDialog::reject();
}

void CDlgMaskEdit::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The layout resizes the preview area first, since FillArea copies that area's rectangle. Before
  // OnInitDialog all three calls have nothing to act on.
  layout_.Apply(size());
  preview_.FillArea();
  UpdateOverlay();
}

void CDlgMaskEdit::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // A move changes the preview's place on the screen without any resize event, so the overlay is
  // updated here too.
  UpdateOverlay();
}
