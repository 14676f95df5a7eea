// The timeline window's menus: the drop-downs of its menu buttons (with the
// still menu rebuilt for the tracks of each content), the seek bar's
// context menu, and the tool controls' tips.

#include <QAction>
#include <QMenu>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "JovFilePlayer/timeline/window/TimelinePlayback.h"
#include "RovaAudio.h"

namespace {

constexpr UINT kStillMenuText = 203;

// Tips by control id.
struct ToolTip {
  UINT control;
  UINT text;
};
// Each pair is a control id and the string id of its tip: {313, 245} gives the play button string
// 245. Control 1012 is the jump period, which has a tip but is no action.
constexpr ToolTip kToolTips[] = {{313, 245},   {314, 237},  {316, 236},  {317, 238},   {319, 241},   {320, 242},
                                 {321, 247},   {322, 248},  {323, 240},  {324, 239},   {327, 251},   {328, 246},
                                 {329, 117},   {330, 118},  {335, 249},  {343, 232},   {344, 234},   {345, 233},
                                 {346, 235},   {350, 244},  {1012, 250}, {22782, 128}, {22783, 129}, {22911, 243},
                                 {22914, 282}, {22941, 115}};

// Separators first, last or next to another go, in every sub-menu too.
void TidySeparators(QMenu& menu) {
  // Starting with true makes a leading separator count as a repeated one. For separator, A,
  // separator, separator, B, separator the loop leaves A, separator, B, separator, and the last
  // step below removes the final one.
  bool lastWasSeparator = true;
  // Qt returns the actions as a list by value, so removing from the menu does not disturb this
  // loop. For the same reason the list is fetched again after it.
  for (QAction* action : menu.actions()) {
    if (action->menu()) TidySeparators(*action->menu());
    if (action->isSeparator() && lastWasSeparator) {
      menu.removeAction(action);
      continue;
    }
    lastWasSeparator = action->isSeparator();
  }
  const QList<QAction*> actions = menu.actions();
  if (!actions.isEmpty() && actions.back()->isSeparator()) menu.removeAction(actions.back());
}

}  // namespace

// Needs CreateCommands to have run, since the actions are looked up and added unchecked. The order
// of the items is fixed, because other code picks a menu by its index: RebuildStillMenu takes
// number 4.
void CTimeLineWnd::CreateButtonMenus() {
  // Items 0 to 6 of the buttons' menu: play, repeat, the IN and OUT edits,
  // the stills, and the IN and OUT edits of the change-point products.
  const std::vector<std::pair<const char*, std::vector<UINT>>> items = {
      {"Play", {ID_TIMELINE_PLAY_IN_OUT, ID_TIMELINE_PLAY_CURRENT_IN_OUT}},
      {"RepeatPlay", {ID_TIMELINE_REPEAT_IN_OUT, ID_TIMELINE_REPEAT_CURRENT_IN_OUT}},
      {"In", {ID_TIMELINE_MOVE_IN}},
      {"Out", {ID_TIMELINE_MOVE_OUT}},
      {"Still", {ID_TIMELINE_SAVE_ALL_STILLS}},
      {"In_CC", {ID_TIMELINE_SET_IN}},
      {"Out_CC", {ID_TIMELINE_SET_OUT}},
  };
  for (const auto& [name, commands] : items) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    for (const UINT id : commands) menu->addAction(commands_.Find(id));
    commands_.UpdateBeforeShowing(*menu);
    if (accelerator_) accelerator_->UpdateMenuText(menu);
    buttonMenus_.push_back(menu);
  }
}

// Can run again for each new content: all track items are taken off first, then those for the
// present tracks are put back. Removing an action from a menu does not delete it, so the same
// actions are reused.
void CTimeLineWnd::RebuildStillMenu() {
  QMenu* still = ButtonMenu(4);
  for (INT track = 0; track < kTimelineStillTracks; ++track)
    still->removeAction(commands_.Find(ID_TIMELINE_TRACK_STILL + static_cast<UINT>(track)));
  INT tracks = 0;
  // Fails only for a null pointer.
  if (player_) (void)player_->GetTrackCount(&tracks);
  const std::vector<std::wstring> noNames;
  const std::vector<std::wstring>& names = files_ ? files_->GetChannelNames() : noNames;
  // Content with six tracks still gets four items, as there are actions for no more.
  for (INT track = 0; track < std::min(tracks, kTimelineStillTracks); ++track) {
    QAction* item = commands_.Find(ID_TIMELINE_TRACK_STILL + static_cast<UINT>(track));
    // A track beyond the list of names gets an empty name, not an access past the end.
    const std::wstring name =
        static_cast<std::size_t>(track) < names.size() ? names[static_cast<std::size_t>(track)] : std::wstring();
    item->setText(QString::fromStdWString(FormatPlayerString(kStillMenuText, name.c_str())));
    const QList<QAction*> actions = still->actions();
    // Inserting at the track's own index keeps the tracks in order ahead of the save-all item.
    // With two tracks the menu goes from [all] to [0, all] to [0, 1, all].
    still->insertAction(track < actions.size() ? actions[track] : nullptr, item);
  }
}

std::wstring CTimeLineWnd::ToolTipText(UINT id) const {
  std::wstring text;
  for (const ToolTip& tip : kToolTips)
    if (tip.control == id) text = LoadPlayerString(tip.text);
  const std::wstring key = accelerator_ ? accelerator_->GetKeyText(id) : std::wstring();
  if (!key.empty()) text += L" (" + key + L")";
  return text;
}

// Takes a point in screen coordinates and returns null without a player. Besides the menu it
// leaves two things behind for the command chosen later: overlayTarget_ for the still overlay and
// channelMapReader_ for the audio channel commands. Both are cleared before they are filled, so
// neither keeps the place of an earlier click.
QMenu* CTimeLineWnd::OpenSeekBarContextMenu(QPoint screen) {
  if (!player_) return nullptr;
  delete contextMenu_;
  contextMenu_ = new QMenu(this);
  contextMenu_->setObjectName(QStringLiteral("SeekBar"));
  overlayTarget_.reset();

  IN_OUT_W_IMAGE_INFO_PTR atCursor;
  const bool rangeAtCursor = seekBar_->FindInOutAt(-1, -1, atCursor);
  for (const UINT id : {ID_TIMELINE_SPLIT_IN_OUT, ID_TIMELINE_DELETE_IN_OUT}) {
    // Deleting a range has no rule in OnUpdateCommand, so its state has to be set here.
    commands_.Find(id)->setEnabled(rangeAtCursor);
    contextMenu_->addAction(commands_.Find(id));
  }
  contextMenu_->addAction(commands_.Find(ID_TIMELINE_DELETE_ALL_IN_OUT));
  contextMenu_->addSeparator();

  // The track and frame under the point.
  const QPoint at = seekBar_->mapFromGlobal(screen);
  // A track takes one picture row and two waveform rows. With rows of 40 and 10 the pitch is 60;
  // under a header of 30, a point at y 160 gives (160 - 30) / 60, which is track 2.
  const INT pitch = seekBar_->GetTrackRowHeight() + 2 * seekBar_->GetWaveformRowHeight();
  const INT top = seekBar_->GetHeaderBandHeight();
  const INT tracks = files_ ? files_->GetTrackCount() : 0;
  INT track = -1;
  // The test against top is needed because integer division rounds toward zero: a point 20 above
  // the first row would give -20 / 60 = 0 and pass for track 0. The test of pitch prevents a
  // division by zero.
  if (pitch > 0 && at.y() >= top && (at.y() - top) / pitch < tracks) track = (at.y() - top) / pitch;
  const INT frame = static_cast<INT>(seekBar_->FrameAt(at.x()));
  const bool frameThere = track >= 0 && frame >= 0 && player_->IsFrameAvailable(track, frame) != 0;

  if (product_ && product_->IsPlayerFeatureEnabled(kFeatureImageOverlays)) {
    bool inRange = false;
    // IN belongs to the range and OUT does not: a range from 10 to 20 holds frame 19 but not 20.
    // Where there is no frame, the loop runs over an empty list.
    for (const auto& [in, out] : frameThere ? RangesOf(track) : std::vector<std::pair<INT, INT>>{})
      inRange = inRange || (in <= frame && frame < out);
    QAction* overlay = commands_.Find(ID_TIMELINE_STILL_OVERLAY);
    overlay->setEnabled(inRange);
    if (inRange) overlayTarget_ = std::make_pair(track, frame);
    contextMenu_->addAction(overlay);
    contextMenu_->addSeparator();
  }

  if (product_ && product_->IsPlayerFeatureEnabled(kFeatureAudioChannels)) {
    QMenu* channels = contextMenu_->addMenu(QStringLiteral("Audio channel"));
    channels->setObjectName(QStringLiteral("AudioChannel"));
    INT pairs = kChannelPairCommands;
    UINT checked = 0;
    // Dropped first, so that a click away from any frame cannot leave the channel commands working
    // on the previous file.
    channelMapReader_.Reset();
    if (frameThere) {
      platform::ComPtr<IRovaFileReader> reader;
      if (const auto files = platform::QueryAs<IRovaTimeLineFilePlayer2>(player_.Get());
          files &&
          SUCCEEDED(
              files->GetFileInfoAtFrame(track, frame, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr)) &&
          reader) {
        platform::ComPtr<IRovaAudioInfo> audio;
        INT count = 0;
        // A file without readable audio information counts as having 0 channels, and
        // ChannelPairsOffered decides what to offer for that.
        if (SUCCEEDED(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf())) && audio) count = audio->GetChannels();
        pairs = ChannelPairsOffered(count);
        AUDIO_CHANNEL_MAP map{};
        if (const auto mapping = platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get());
            mapping && SUCCEEDED(mapping->GetChannelMap(&map)))
          checked = CheckedChannelPairCommand(map);
        // The reader is kept even if it has no channel map interface; SetChannelPair asks for the
        // interface itself and stops without it.
        channelMapReader_ = reader;
      }
    }
    for (INT pair = 0; pair < pairs; ++pair) {
      QAction* item = commands_.Find(kFirstChannelPairCommand + static_cast<UINT>(pair));
      item->setCheckable(true);
      // The actions outlive the menu, so the mark is set or cleared on every opening; otherwise
      // that of the last file would remain.
      item->setChecked(item->data().toUInt() == checked);
      channels->addAction(item);
    }
    channels->addSeparator();
    channels->addAction(commands_.Find(ID_TIMELINE_CHANNEL_MAPPING));
    channels->setEnabled(frameThere);
  }

  // Has to come after all items are added. With neither optional feature, for example, the
  // separator after the delete-all item ends the menu and is removed here.
  TidySeparators(*contextMenu_);
  commands_.UpdateBeforeShowing(*contextMenu_);
  if (accelerator_) accelerator_->UpdateMenuText(contextMenu_);
  // popup returns at once, so the chosen command arrives after this method has ended; what it
  // needs must be in members.
  contextMenu_->popup(screen);
  return contextMenu_;
}
