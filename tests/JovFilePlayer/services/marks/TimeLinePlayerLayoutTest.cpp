// The timeline player's operations keep their slots: the player core calls
// the player object of another library by them and ask for it by its IID.

#include "RovaTimeLineFilePlayer.h"
#include "support/InterfaceLayout.h"

namespace {

using P = IRovaTimeLineFilePlayer;

// A slot is an operation's position in the virtual table, and a caller built separately holds that
// position and not the name. Inserting, removing or swapping declarations in the interface
// therefore still compiles, yet makes such a caller reach another operation with the wrong
// arguments. This list is the second record of the order that turns such a change into a failing
// test.
TEST(TimeLinePlayerLayout, OperationsKeepTheirSlots) {
  // The three IUnknown operations take slots 0 to 2, so AddFile is 3, Play is 18 and GetTrackTag
  // is 41. An operation inserted before Play would push it to 19, and an old caller of Play would
  // land in the new one. Keep the list in slot order; it is not sorted by topic or name.
  ExpectSlotsInOrder({{"IRovaTimeLineFilePlayer",
                       {Slot("QueryInterface", &P::QueryInterface),
                        Slot("AddRef", &P::AddRef),
                        Slot("Release", &P::Release),
                        Slot("AddFile", &P::AddFile),
                        Slot("OpenFiles", &P::OpenFiles),
                        Slot("CreatePreview", &P::CreatePreview),
                        Slot("Close", &P::Close),
                        Slot("GetTrackCount", &P::GetTrackCount),
                        Slot("GetFileCount", &P::GetFileCount),
                        Slot("GetFileInfo", &P::GetFileInfo),
                        Slot("SetParentWindow", &P::SetParentWindow),
                        Slot("SetPreviewPosition", &P::SetPreviewPosition),
                        Slot("GetPreviewWindowRect", &P::GetPreviewWindowRect),
                        Slot("SetNotifyCallback", &P::SetNotifyCallback),
                        Slot("SetMode", &P::SetMode),
                        Slot("GetMode", &P::GetMode),
                        Slot("SetPlaySpeed", &P::SetPlaySpeed),
                        Slot("GetPlaySpeed", &P::GetPlaySpeed),
                        Slot("Play", &P::Play),
                        Slot("PlayPause", &P::PlayPause),
                        Slot("Stop", &P::Stop),
                        Slot("GetPlayState", &P::GetPlayState),
                        Slot("SetCurrentFrame", &P::SetCurrentFrame),
                        Slot("GetCurrentFrame", &P::GetCurrentFrame),
                        Slot("SelectSingleTrack", &P::SelectSingleTrack),
                        Slot("GetFirstSelectedTrack", &P::GetFirstSelectedTrack),
                        Slot("GetTrackFrame", &P::GetTrackFrame),
                        Slot("GetComposedFrame", &P::GetComposedFrame),
                        Slot("GetOutputVideoInfo", &P::GetOutputVideoInfo),
                        Slot("GetTotalFrameCount", &P::GetTotalFrameCount),
                        Slot("SetLayout", &P::SetLayout),
                        Slot("GetLayout", &P::GetLayout),
                        Slot("TrackFromPoint", &P::TrackFromPoint),
                        Slot("Set3DMode", &P::Set3DMode),
                        Slot("Get3DMode", &P::Get3DMode),
                        Slot("SetAudioTrack", &P::SetAudioTrack),
                        Slot("GetAudioTrack", &P::GetAudioTrack),
                        Slot("GetAudioLevel", &P::GetAudioLevel),
                        Slot("IsFrameAvailable", &P::IsFrameAvailable),
                        Slot("SetTrackCount", &P::SetTrackCount),
                        Slot("SetTrackTag", &P::SetTrackTag),
                        Slot("GetTrackTag", &P::GetTrackTag)}}});
  // By COM's rules an IID stands for one fixed layout. The value is spelled out here, so that an
  // edit of the interface's own declaration cannot change both sides of the comparison at once.
  EXPECT_EQ(platform::IidOf<P>(), platform::ParseGuid("{19E2E3C1-51CE-4D3D-90B5-1EBC426E4D42}"));
}

}  // namespace
