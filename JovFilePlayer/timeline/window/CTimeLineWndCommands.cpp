// The timeline window's commands: playback at speed codes, pause, repeat
// and IN/OUT section playback, speed steps and the speed slider, frame,
// jump and mark moves, IN/OUT edits through the seek bar, stills, the
// volume pop-up, audio channel routing, 3D views, preview layouts, undo and
// redo; and their update rules.

#include <QAction>
#include <QApplication>
#include <QComboBox>

#include "JovFilePlayer/dialogs/audio/CDlgAudioChannelMap.h"
#include "JovFilePlayer/dialogs/audio/CDlgAudioVolume.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "JovFilePlayer/timeline/window/TimelinePlayback.h"
#include "common/ui/CBmpButton.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr UINT kStillFailedText = 204;
constexpr UINT kErrorCaption = 137;

// The commands with a button or a shortcut, which have update rules.
constexpr UINT kUpdatedCommands[] = {313,   314,   315,   316,   317,   318,   319,   320,   321,   322,   323,   324,
                                     327,   328,   329,   330,   335,   343,   344,   345,   346,   350,   22782, 22783,
                                     22838, 22839, 22841, 22850, 22851, 22886, 22914, 22915, 22941, 57643, 57644};

// Every command the window offers as an action.
constexpr UINT kActionCommands[] = {313,   314,   315,   316,   317,   318,   319,   320,   321,   322,   323,   324,
                                    328,   329,   330,   335,   343,   344,   345,   346,   350,   22779, 22782, 22783,
                                    22838, 22839, 22841, 22850, 22851, 22884, 22886, 22911, 22914, 22915, 22941, 22943,
                                    22945, 33020, 33021, 33022, 33023, 33024, 33028, 33062, 33063, 57643, 57644};

// The test is half-open: with four still tracks, ids 7000 to 7003 pass and 7004 does not.
// OnUpdateCommand and SaveStills subtract the base id only after this test, so the track number
// they get is 0 to 3.
bool IsTrackStill(UINT id) {
  return id >= ID_TIMELINE_TRACK_STILL && id < ID_TIMELINE_TRACK_STILL + static_cast<UINT>(kTimelineStillTracks);
}

}  // namespace

// The menu code looks up its actions with commands_.Find and uses the result unchecked. An id
// placed in a menu must therefore be registered here, and this has to run before the menus are
// built.
void CTimeLineWnd::CreateCommands() {
  for (const UINT id : kActionCommands) {
    QString text = QString::fromStdWString(LoadPlayerString(id));
    // Undo and redo take these fixed captions instead of the loaded string; Qt reads the ampersand
    // as the mark of the mnemonic letter.
    if (id == ID_TIMELINE_UNDO) text = QStringLiteral("&Undo");
    if (id == ID_TIMELINE_REDO) text = QStringLiteral("&Redo");
    commands_.Add(id, text);
  }
  // The still actions of the tracks start without text, because the channel names are known only
  // once there is content; RebuildStillMenu fills them in.
  for (INT track = 0; track < kTimelineStillTracks; ++track)
    commands_.Add(ID_TIMELINE_TRACK_STILL + static_cast<UINT>(track), QString());
}

// Each control's present state goes in as the starting value, and a control whose id has no rule
// is left as it was.
void CTimeLineWnd::UpdateCommandUI() {
  for (const auto& [id, control] : controls_) {
    platform::ui::CommandState state{control->isEnabled(), false};
    if (OnUpdateCommand(id, state)) control->setEnabled(state.enabled);
  }
  commands_.UpdateAll();
}

bool CTimeLineWnd::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  const bool known =
      std::find(std::begin(kUpdatedCommands), std::end(kUpdatedCommands), id) != std::end(kUpdatedCommands);
  if (!known && !IsTrackStill(id)) return false;
  // The four layout commands are the ones that carry a check mark, so they have their own rule;
  // all others have the mark cleared below.
  if (id >= ID_TIMELINE_LAYOUT_EQUAL && id <= ID_TIMELINE_LAYOUT_SELECTED) return OnUpdatePreviewLayout(id, state);
  state.checked = false;
  // Without a player, or with zero frames, every command that reaches this point is disabled. The
  // early return also keeps the queries below from going through a null player.
  state.enabled = player_ && TotalFrames() != 0;
  if (!state.enabled) return true;
  INT current = 0;
  // A position that cannot be read counts as the start.
  (void)player_->GetCurrentFrame(&current);
  if (IsTrackStill(id)) {
    // A track's still can be saved only where that track has a frame at the current position: id
    // 7002 asks about track 2.
    state.enabled = player_->IsFrameAvailable(static_cast<INT>(id - ID_TIMELINE_TRACK_STILL), current) != 0;
  } else if (id == ID_TIMELINE_SAVE_ALL_STILLS) {
    INT tracks = 0;
    // Fails only for a null pointer.
    (void)player_->GetTrackCount(&tracks);
    // One track with a frame is enough, so the loop stops at the first. This agrees with
    // SaveStills, which reports a failure only when no track at all gave a still.
    bool any = false;
    for (INT track = 0; track < tracks && !any; ++track) any = player_->IsFrameAvailable(track, current) != 0;
    state.enabled = any;
  } else if (id == ID_TIMELINE_SPLIT_IN_OUT) {
    IN_OUT_W_IMAGE_INFO_PTR range;
    // Only the yes or no matters here and the range itself is dropped. The seek bar's context menu
    // makes the same call for its split and delete items.
    state.enabled = seekBar_->FindInOutAt(-1, -1, range);
  } else if (id == ID_TIMELINE_UNDO) {
    state.enabled = inOut_ && inOut_->commandManager->GetUndoCount() > 0;
  } else if (id == ID_TIMELINE_REDO) {
    state.enabled = inOut_ && inOut_->commandManager->GetRedoCount() > 0;
  }
  return true;
}

// The check mark follows the layout the player reports, not the last command sent, so it moves
// only once the player has changed. It needs a player but no frames, whereas enabling needs both.
bool CTimeLineWnd::OnUpdatePreviewLayout(UINT id, platform::ui::CommandState& state) {
  if (id < ID_TIMELINE_LAYOUT_EQUAL || id > ID_TIMELINE_LAYOUT_SELECTED) return false;
  state.enabled = player_ && TotalFrames() != 0;
  state.checked = player_ && LayoutCommandOf(player_->GetLayout()) == id;
  return true;
}

// True means the id was dealt with, which includes a disabled command that was swallowed and a
// command that found no player. False is left for ids this window does not know. Ids recognised by
// range or lookup are handled before the switch, except the channel pairs, which its default
// branch takes.
bool CTimeLineWnd::OnCommand(UINT id) {
  // A command whose update rule disables it is not run, whatever sent it.
  platform::ui::CommandState state{true, false};
  // An id without an update rule, such as 22779 for playing the IN/OUT sections, gets false from
  // OnUpdateCommand and goes on to run.
  if (OnUpdateCommand(id, state) && !state.enabled) return true;
  // Two positions are in play: the frame, jump and mark moves start from the seek bar's cursor,
  // while the player's current frame is used only to choose the section for PlaySectionAt.
  const INT cursor = static_cast<INT>(seekBar_->GetCursor());
  const INT length = static_cast<INT>(seekBar_->GetTotalFrames());
  INT current = 0;
  // A position that cannot be read counts as the start.
  if (player_) (void)player_->GetCurrentFrame(&current);
  if (IsTrackStill(id)) {
    SaveStills(id);
    return true;
  }
  // Ids that are not 3D view commands yield no value here and fall through to the switch.
  if (const auto view = ThreeDViewOfCommand(id)) {
    // A track or preview without 3D keeps its picture as it is.
    if (player_) (void)player_->Set3DMode(view->first, view->second);
    return true;
  }
  switch (id) {
    case ID_TIMELINE_PLAY:
      // Play and repeat run the same PlayAtSpeed call; the loop bit set just before it is all that
      // tells them apart.
      SetRepeat(false);
      PlayAtSpeed(PlaySpeed_Forward, 0);
      return true;
    case ID_TIMELINE_PLAY_PAUSE:
      SetRepeat(false);
      PlayPauseToggle(TRUE);
      return true;
    case ID_TIMELINE_REPEAT:
      SetRepeat(true);
      PlayAtSpeed(PlaySpeed_Forward, 0);
      return true;
    case ID_TIMELINE_REPEAT_PAUSE:
      SetRepeat(true);
      PlayPauseToggle(TRUE);
      return true;
    case ID_TIMELINE_PAUSE:
      // Pausing leaves the loop bit alone, so a repeat that was on stays on.
      PlayPauseToggle(FALSE);
      return true;
    case ID_TIMELINE_PLAY_IN_OUT:
    case ID_TIMELINE_REPEAT_IN_OUT:
      SetRepeat(id == ID_TIMELINE_REPEAT_IN_OUT);
      PlayInOutSections();
      return true;
    case ID_TIMELINE_PLAY_CURRENT_IN_OUT:
    case ID_TIMELINE_REPEAT_CURRENT_IN_OUT:
      SetRepeat(id == ID_TIMELINE_REPEAT_CURRENT_IN_OUT);
      PlaySectionAt(current);
      return true;
    case ID_TIMELINE_REWIND:
      StepSpeed(kRewindSpeeds, PlaySpeed_Backward1_5x, false);
      return true;
    case ID_TIMELINE_FAST_FORWARD:
      StepSpeed(kFastForwardSpeeds, PlaySpeed_Forward1_5x, true);
      return true;
    case ID_TIMELINE_SHUTTLE_BACK:
      StepSpeed(kShuttleSpeeds, PlaySpeed_Backward, false);
      return true;
    case ID_TIMELINE_SHUTTLE_FORWARD:
      StepSpeed(kShuttleSpeeds, PlaySpeed_Forward, true);
      return true;
    case ID_TIMELINE_JOG_REVERSE:
      StepSpeed(kJogSpeeds, PlaySpeed_BackwardSixteenth, false);
      return true;
    case ID_TIMELINE_JOG:
      StepSpeed(kJogSpeeds, PlaySpeed_ForwardSixteenth, true);
      return true;
    case ID_TIMELINE_PREV_FRAME:
      // At frame 0 there is nothing before the cursor and the command does nothing. The next-frame
      // case stops likewise at the last frame: with 100 frames, 98 moves to 99 and 99 stays.
      if (player_ && cursor > 0) MoveTo(cursor - 1);
      return true;
    case ID_TIMELINE_NEXT_FRAME:
      if (player_ && cursor < length - 1) MoveTo(cursor + 1);
      return true;
    case ID_TIMELINE_JUMP_BACKWARD:
    case ID_TIMELINE_JUMP_FORWARD: {
      if (!player_) return true;
      // Missing settings count as a jump period of 0 seconds. The period is turned into frames
      // here, so the two target functions work in frames only.
      const INT frames = JumpFrames(settings_ ? settings_->GetTimelineJumpPeriodSec() : 0, frameRate_);
      MoveTo(id == ID_TIMELINE_JUMP_BACKWARD ? JumpBackwardTarget(cursor, frames)
                                             : JumpForwardTarget(cursor, frames, length));
      return true;
    }
    case ID_TIMELINE_JUMP_BEGIN:
      if (player_) MoveTo(0);
      return true;
    case ID_TIMELINE_JUMP_END:
      // Frames count from 0, so the last of 250 frames is 249.
      if (player_) MoveTo(length - 1);
      return true;
    case ID_TIMELINE_PREV_MARK:
      if (player_) MoveTo(seekBar_->GetPrevMarkPosition(cursor));
      return true;
    case ID_TIMELINE_NEXT_MARK:
      if (player_) MoveTo(seekBar_->GetNextMarkPosition(cursor));
      return true;
    case ID_TIMELINE_SET_IN:
      (void)seekBar_->SetInAtCursor();
      return true;
    case ID_TIMELINE_MOVE_IN:
      (void)seekBar_->MoveInAtCursor();
      return true;
    case ID_TIMELINE_SET_OUT:
      (void)seekBar_->SetOutAtCursor();
      return true;
    case ID_TIMELINE_MOVE_OUT:
      (void)seekBar_->MoveOutAtCursor();
      return true;
    case ID_TIMELINE_SPLIT_IN_OUT:
      (void)seekBar_->DivideAtCursor();
      return true;
    case ID_TIMELINE_DELETE_IN_OUT:
      (void)seekBar_->DeleteInOutAtCursor();
      return true;
    case ID_TIMELINE_DELETE_ALL_IN_OUT:
      (void)seekBar_->DeleteAllInOut();
      return true;
    case ID_TIMELINE_STILL_OVERLAY:
      // The target is the track and frame that OpenSeekBarContextMenu stored when it last opened
      // over an IN/OUT range. Without one the command is taken but nothing is posted.
      if (overlayTarget_)
        PostToMainWindow(kStillOverlayMessage, static_cast<WPARAM>(overlayTarget_->first),
                         static_cast<LPARAM>(overlayTarget_->second));
      return true;
    case ID_TIMELINE_SAVE_STILL:
    case ID_TIMELINE_SAVE_ALL_STILLS:
      SaveStills(id);
      return true;
    case ID_TIMELINE_SAVE_COMPOSITE_STILL:
      if (player_ && FAILED(seekBar_->CreateCompositeStill())) ShowStillFailure();
      return true;
    case ID_TIMELINE_ANNOTATION:
      PostToMainWindow(kAnnotationMessage, 0, 0);
      return true;
    case ID_TIMELINE_VOLUME:
      OpenVolumePopUp();
      return true;
    case ID_TIMELINE_LAYOUT_EQUAL:
    case ID_TIMELINE_LAYOUT_PIP:
    case ID_TIMELINE_LAYOUT_MAIN:
    case ID_TIMELINE_LAYOUT_SELECTED:
      // The preview window does the actual change. The message is posted, so the layout is not yet
      // changed when this returns, and the check mark follows at a later update.
      platform::ui::PostMessage(previewWindow_, WM_COMMAND, id, reinterpret_cast<LPARAM>(platform::ui::HandleOf(this)));
      return true;
    case ID_TIMELINE_CHANNEL_MAPPING:
      OpenChannelMapping();
      return true;
    case ID_TIMELINE_UNDO:
      if (inOut_) (void)inOut_->commandManager->Undo();
      seekBar_->update();
      return true;
    case ID_TIMELINE_REDO:
      if (inOut_) (void)inOut_->Redo();
      seekBar_->update();
      return true;
    default:
      // The channel pair commands are a run of consecutive ids without case labels of their own,
      // so they are recognised by range.
      if (id >= kFirstChannelPairCommand && id < kFirstChannelPairCommand + kChannelPairCommands) {
        SetChannelPair(id);
        return true;
      }
      return false;
  }
}

// The mode is a set of bits, so it is read first and only the loop bit is changed. If it cannot be
// read, nothing is written, which keeps the other bits from being lost.
void CTimeLineWnd::SetRepeat(bool on) {
  if (!player_) return;
  INT mode = 0;
  if (FAILED(player_->GetMode(&mode))) return;
  const INT wanted = on ? (mode | PlayerMode_Loop) : (mode & ~PlayerMode_Loop);
  // An unchanged mode is not written again, because a repeated SetMode has an effect:
  // SetChannelPair uses one to make the player read the audio anew.
  if (wanted != mode) player_->SetMode(wanted);
}

// Callers must have checked player_, which is used here without a test. The segment bit is set
// only for a product with the segment play feature; without a product it is cleared. Other mode
// bits are kept.
void CTimeLineWnd::SetSegmentMode() {
  INT mode = 0;
  if (FAILED(player_->GetMode(&mode))) return;
  const bool segments = product_ && product_->IsPlayerFeatureEnabled(kFeatureSegmentPlay);
  const INT wanted = segments ? (mode | PlayerMode_SegmentPlay) : (mode & ~PlayerMode_SegmentPlay);
  if (wanted != mode) player_->SetMode(wanted);
}

// Plays the content as a whole: sections left by an earlier IN/OUT playback and the segment bit
// are removed before Play, or they would still apply. The speed indicator message goes out even
// without a player, and notify travels as its wParam: 0 for plain play and repeat, 1 for stepped
// or slider speeds.
void CTimeLineWnd::PlayAtSpeed(INT code, WPARAM notify) {
  if (player_) {
    if (const auto sections = platform::QueryAs<IRovaPlayerInOutSelect>(player_.Get())) sections->ClearInOut();
    INT mode = 0;
    if (SUCCEEDED(player_->GetMode(&mode)) && (mode & PlayerMode_SegmentPlay))
      player_->SetMode(mode & ~PlayerMode_SegmentPlay);
    // Codes of the speed tables, all known; a player without an engine has
    // nothing to play.
    (void)player_->SetPlaySpeed(code);
    (void)player_->Play();
  }
  PostToMainWindow(kSpeedIndicatorMessage, notify, 0);
}

// Pausing, too, drops the section list and sets the speed back to PlaySpeed_Forward, so playback
// paused here at a fast or reverse speed does not resume at that speed.
void CTimeLineWnd::PlayPauseToggle(BOOL toggle) {
  if (player_) {
    if (const auto sections = platform::QueryAs<IRovaPlayerInOutSelect>(player_.Get())) sections->ClearInOut();
    // As in PlayAtSpeed.
    (void)player_->SetPlaySpeed(PlaySpeed_Forward);
    (void)player_->PlayPause(toggle);
  }
  PostToMainWindow(kSpeedIndicatorMessage, 0, 0);
}

// Returns copies of the IN and OUT positions, in the order of the list. Entries that cannot be
// read or are null are left out, so the result may be shorter than the count; without inOut_ it is
// empty.
std::vector<std::pair<INT, INT>> CTimeLineWnd::RangesOf(INT track) const {
  std::vector<std::pair<INT, INT>> ranges;
  if (!inOut_) return ranges;
  const INT count = inOut_->GetInOutCount(track);
  for (INT position = 0; position < count; ++position) {
    IN_OUT_W_IMAGE_INFO_PTR range;
    if (SUCCEEDED(inOut_->GetInOut(track, position, range)) && range) ranges.emplace_back(range->in, range->out);
  }
  return ranges;
}

// The sections come from the first selected track only, even when several are selected. The old
// list is cleared before the new ranges are added, and both the list and the segment mode are in
// place before Play.
void CTimeLineWnd::PlayInOutSections() {
  if (player_) {
    const auto sections = platform::QueryAs<IRovaPlayerInOutSelect>(player_.Get());
    if (sections) sections->ClearInOut();
    for (const auto& [in, out] : RangesOf(player_->GetFirstSelectedTrack()))
      if (sections) sections->AddInOut(in, out);
    SetSegmentMode();
    // As in PlayAtSpeed.
    (void)player_->SetPlaySpeed(PlaySpeed_Forward);
    (void)player_->Play();
  }
  PostToMainWindow(kSpeedIndicatorMessage, 0, 0);
}

// Clearing first means at most one section is in the list. If SectionAt finds none for the frame,
// the list stays empty and playback still starts from that frame.
void CTimeLineWnd::PlaySectionAt(INT frame) {
  if (player_) {
    const auto sections = platform::QueryAs<IRovaPlayerInOutSelect>(player_.Get());
    if (sections) sections->ClearInOut();
    const auto chosen = SectionAt(RangesOf(player_->GetFirstSelectedTrack()), frame);
    if (chosen && sections) sections->AddInOut(chosen->first, chosen->second);
    SetSegmentMode();
    // As in PlayAtSpeed; a frame past the end plays on from where the player is.
    (void)player_->SetCurrentFrame(frame, 0);
    (void)player_->SetPlaySpeed(PlaySpeed_Forward);
    (void)player_->Play();
  }
  PostToMainWindow(kSpeedIndicatorMessage, 0, 0);
}

// The value -1 tells SteppedSpeed that there is no current speed to step from, because the player
// is absent, not playing or cannot report its speed. The loop bit is not touched, so a repeat
// survives a change of speed.
void CTimeLineWnd::StepSpeed(std::span<const INT> list, INT start, bool forward) {
  INT current = -1;
  // The speed is asked for only during playback. Setting -1 again after a failure covers a call
  // that wrote to current before it failed.
  if (player_ && PlayState() == PlayState_Playing && FAILED(player_->GetPlaySpeed(&current))) current = -1;
  PlayAtSpeed(SteppedSpeed(list, start, current, forward), 1);
}

// The position is an index into kSpeedSliderCodes, and positions outside the table are ignored. An
// entry of -1 is the slider's pause position. Moving to a real speed ends repeat, while the pause
// position leaves it on.
void CTimeLineWnd::OnSpeedSlider(int position) {
  if (position < 0 || position >= static_cast<int>(std::size(kSpeedSliderCodes))) return;
  const INT code = kSpeedSliderCodes[position];
  if (code == -1) {
    PlayPauseToggle(FALSE);
    return;
  }
  SetRepeat(false);
  PlayAtSpeed(code, 1);
}

std::vector<INT> CTimeLineWnd::SelectedTracks() const {
  if (!player_) return {};
  const auto selection = platform::QueryAs<IRovaPlayerTrackSelection>(player_.Get());
  // A player without the track selection interface still names one selected track, so the result
  // then has exactly one entry.
  if (!selection) return {player_->GetFirstSelectedTrack()};
  std::vector<INT> tracks;
  const INT count = selection->GetSelectedTrackCount();
  for (INT index = 0; index < count; ++index) tracks.push_back(selection->GetSelectedTrack(index));
  return tracks;
}

// The command decides the tracks: one for a track still, all for the save-all command, otherwise
// the selected ones. Partial success counts as success, and an empty track list ends in the
// failure message because nothing was saved.
void CTimeLineWnd::SaveStills(UINT command) {
  if (!player_) return;
  std::vector<INT> tracks;
  if (IsTrackStill(command)) {
    tracks.push_back(static_cast<INT>(command - ID_TIMELINE_TRACK_STILL));
  } else if (command == ID_TIMELINE_SAVE_ALL_STILLS) {
    INT count = 0;
    (void)player_->GetTrackCount(&count);  // fails only for a null pointer
    for (INT track = 0; track < count; ++track) tracks.push_back(track);
  } else {
    tracks = SelectedTracks();
  }
  // Qt keeps override cursors on a stack, so this call needs its matching restore. The restore
  // comes before the message box, which would otherwise open under the wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool saved = false;
  // The call must stand to the left of the ||. With saved first, a success on track 0 would
  // short-circuit the expression and tracks 1 and up would never be saved.
  for (const INT track : tracks) saved = SUCCEEDED(seekBar_->CreateTrackStill(track)) || saved;
  QApplication::restoreOverrideCursor();
  if (!saved) ShowStillFailure();
}

void CTimeLineWnd::ShowStillFailure() {
  const std::wstring text = LoadPlayerString(kStillFailedText);
  // The loaded text is passed as an argument, not as the format, so a percent sign in it is
  // printed as it is.
  log_.Error(L"%s", text.c_str());
  ShowCenteredMessageBox(platform::ui::HandleOf(this), text, LoadPlayerString(kErrorCaption), MB_OK | MB_ICONERROR);
}

void CTimeLineWnd::OpenVolumePopUp() {
  if (!player_) return;
  // Muted and unmuted sound have separate faces, and the pop-up is anchored to the one on show.
  // The anchor is in screen coordinates, hence mapToGlobal.
  QWidget* face = mutedFace_->isVisible() ? static_cast<QWidget*>(mutedFace_) : volumeFace_;
  const QRect anchor(face->mapToGlobal(QPoint(0, 0)), face->size());
  // The pop-up deletes itself when it closes.
  new CDlgAudioVolume(platform::QueryAs<IRovaPlayerAudioControl>(player_.Get()).Get(), settings_.Get(),
                      platform::ui::HandleOf(this), anchor);
}

// Acts on the file whose reader OpenSeekBarContextMenu kept, not on the one at the cursor. The
// present map is read first because ChannelPairMap derives the new one from it; a failed read or
// write is logged and ends the command before the player is touched.
void CTimeLineWnd::SetChannelPair(UINT command) {
  const auto channels = platform::QueryAs<IRovaFileReaderAudioChannelMap>(channelMapReader_.Get());
  if (!channels) return;
  AUDIO_CHANNEL_MAP map{};
  if (const HRESULT read = channels->GetChannelMap(&map); FAILED(read)) {
    log_.Error(L"GetChannelMap() failed. 0x%08x", static_cast<unsigned>(read));
    return;
  }
  const AUDIO_CHANNEL_MAP routed = ChannelPairMap(map, command);
  if (const HRESULT written = channels->SetChannelMap(&routed); FAILED(written)) {
    log_.Error(L"SetChannelMap() failed. 0x%08x", static_cast<unsigned>(written));
    return;
  }
  // Setting the mode again makes the player read the file's audio anew.
  INT mode = 0;
  if (player_ && SUCCEEDED(player_->GetMode(&mode))) player_->SetMode(mode);
  seekBar_->update();
}

void CTimeLineWnd::OpenChannelMapping() {
  if (!channelMapReader_) return;
  // PlayPause is called directly rather than through PlayPauseToggle, so the section list and the
  // speed are kept while the dialog is open.
  if (player_) (void)player_->PlayPause(FALSE);  // a player without an engine has nothing to pause
  CDlgAudioChannelMap dialog(this, channelMapReader_.Get(), log_.Get());
  dialog.DoModal();
  seekBar_->update();
}
