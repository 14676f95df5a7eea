/*
 * Names a movie export after the content's path or, when that is empty, after the first movie file
 * found in the player.
 */
#include "JovFilePlayer/content/inouttab/MovieExportTitle.h"

#include "RovaFileReader.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"

namespace {

std::wstring BaseName(const std::wstring& path) {
  // Drops the folders and the last extension only: /video/clip.part1.avi gives clip.part1.
  return platform::WideFromPath(platform::PathFromWide(path).filename().stem());
}

std::wstring FirstMoviePath(IRovaTimeLineFilePlayer& player) {
  INT tracks = 0;
  if (FAILED(player.GetTrackCount(&tracks))) return {};
  for (INT track = 0; track < tracks; ++track) {
    INT files = 0;
    // Tracks without files are passed over, so the name may come from a later track.
    if (FAILED(player.GetFileCount(track, &files)) || files <= 0) continue;
    INT start = 0;
    INT end = 0;
    platform::ComPtr<IRovaFileReader> reader;
    if (FAILED(player.GetFileInfo(track, 0, &start, &end, reader.ReleaseAndGetAddressOf(), nullptr)) || !reader)
      continue;
    const wchar_t* path = nullptr;
    // A non-empty proxy path is preferred to the reader's own. Either is returned as a
    // std::wstring copy, which stays valid after the reader is released.
    if (const auto proxy = platform::QueryAs<IRovaProxyFileInfo>(reader.Get());
        proxy && SUCCEEDED(proxy->GetProxyFilePath(&path)) && path && *path)
      return path;
    if (SUCCEEDED(reader->GetPath(&path)) && path) return path;
  }
  return {};
}

}  // namespace

std::wstring MovieExportTitle(const std::wstring& contentPath, IRovaTimeLineFilePlayer* player) {
  if (!contentPath.empty()) return BaseName(contentPath);
  return player ? BaseName(FirstMoviePath(*player)) : std::wstring();
}
