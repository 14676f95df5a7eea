/*
 * Gives one deinterlace type and one pause-field type to all four preview slots, however many
 * tracks are in use, and edits a single bit of the player mode while its other bits stay as they
 * were.
 */
#include "JovFilePlayer/frame/mainframe/TrackPictureSettings.h"

namespace {

constexpr INT kTrackSlots = 4;

}  // namespace

void ApplyTrackPictureSettings(IRovaPlayerPreviewControl& preview, INT deinterlaceType, INT pauseFieldType) {
  for (INT track = 0; track < kTrackSlots; ++track) {
    // Every track below the slot count takes both.
    (void)preview.SetTrackDeinterlace(track, deinterlaceType);
    (void)preview.SetTrackPauseField(track, pauseFieldType);
  }
}

INT ModeWithPauseOnSeek(INT mode, bool pauseAfterSeek) {
  return pauseAfterSeek ? (mode | PlayerMode_PauseOnSeek) : (mode & ~PlayerMode_PauseOnSeek);
}
