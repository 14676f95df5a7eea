/*
 * Answers timeline queries from the held player and turns a missing player or a failed count call
 * into zero, so callers have no error code to handle.
 */
#include "JovFilePlayer/frame/mainframe/ClipServiceAdapters.h"

INT PlayerTimelineFiles::GetTrackCount() {
  INT count = 0;
  return player_ && SUCCEEDED(player_->GetTrackCount(&count)) ? count : 0;
}

INT PlayerTimelineFiles::GetFileCount(INT track) {
  INT count = 0;
  return player_ && SUCCEEDED(player_->GetFileCount(track, &count)) ? count : 0;
}

platform::ComPtr<IRovaFileReader> PlayerTimelineFiles::GetFileReader(INT track, INT file) {
  platform::ComPtr<IRovaFileReader> reader;
  // A file not on the timeline gives no reader.
  if (player_) (void)player_->GetFileInfo(track, file, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr);
  return reader;
}
