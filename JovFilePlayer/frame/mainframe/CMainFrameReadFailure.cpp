// A picture the timeline player could not read (a file cut short or gone
// while it plays): the player keeps the last picture and pauses; the frame
// tells the user which file failed.
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr UINT kStringFailedToLoad = 109;

// The file at the frame on the first track whose picture there cannot be
// read; empty when every track reads it now.
std::wstring UnreadableFileAt(IRovaTimeLineFilePlayer* player, INT frame) {
  const auto located = platform::QueryAs<IRovaTimeLineFilePlayer2>(player);
  INT tracks = 0;
  if (!located || FAILED(player->GetTrackCount(&tracks))) return {};
  for (INT track = 0; track < tracks; ++track) {
    platform::ComPtr<IRovaFileReader> reader;
    if (FAILED(located->GetFileInfoAtFrame(track, frame, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr)) ||
        !reader)
      continue;
    platform::ComPtr<IRovaVideoFrame> picture;
    if (SUCCEEDED(player->GetTrackFrame(track, frame, 0, picture.ReleaseAndGetAddressOf()))) continue;
    const wchar_t* path = nullptr;
    if (SUCCEEDED(reader->GetPath(&path)) && path) return path;
  }
  return {};
}

}  // namespace

void CMainFrame::OnPlayerReadFailed(INT frame) {
  if (!player_ || readFailureShown_) return;
  const std::wstring path = UnreadableFileAt(player_.Get(), frame);
  if (path.empty()) return;
  readFailureShown_ = true;
  ShowError(FormatPlayerString(kStringFailedToLoad, path.c_str()), MB_ICONERROR);
  readFailureShown_ = false;
}
