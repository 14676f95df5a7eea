/*
 * Turns a track and a timeline frame into a file path, a frame index inside that file and the
 * masks to paint. The path may then be switched to the original recording, while the index and the
 * masks still come from the timeline's file. StillFrameReader later scales the masks to the
 * picture it opens.
 */
#include "JovExProxyStill/source/SourceMovie.h"

#include <algorithm>
#include <cwctype>

#include "RovaVideoInfo.h"
#include "platform/com/ComPtr.h"

// Both ranges are given with their ends, so paths of different length compare unequal and neither
// is read past its end. Only letter case is folded; separators and relative parts are compared as
// they stand.
bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
  });
}

namespace {

// The reader of the track's file that holds frame, with the frame's index
// inside it.
platform::ComPtr<IRovaFileReader> ReaderAtFrame(IRovaTimeLineFilePlayer& player, INT track, INT frame,
                                                INT& frameInFile) {
  INT count = 0;
  if (FAILED(player.GetFileCount(track, &count))) return {};
  for (INT file = 0; file < count; ++file) {
    INT start = 0;
    INT end = 0;
    platform::ComPtr<IRovaFileReader> reader;
    // A file whose information cannot be had is skipped and does not end the search.
    if (FAILED(player.GetFileInfo(track, file, &start, &end, reader.ReleaseAndGetAddressOf(), nullptr))) continue;
    // The end frame is exclusive. A file spanning 100 to 200 holds frame 150 as its own frame 50,
    // and frame 200 is not in it.
    if (start <= frame && frame < end && reader) {
      frameInFile = frame - start;
      return reader;
    }
  }
  return {};
}

// The masks the player paints over frame of the reader's file: those of its
// mask control that cover the frame, while the player's mode paints them.
StillMasks MasksInForce(IRovaTimeLineFilePlayer& player, IRovaFileReader& reader, INT frame) {
  StillMasks inForce;
  INT mode = 0;
  if (FAILED(player.GetMode(&mode)) || (mode & PlayerMode_DecodeFlag) == 0) return inForce;
  const auto control = platform::QueryAs<IRovaFileReaderMaskControl>(&reader);
  platform::ComPtr<IRovaVideoInfo> format;
  if (!control || FAILED(reader.GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return inForce;
  // The size that the mask coordinates refer to, needed later to scale them to the original's
  // picture.
  inForce.picture = SIZE{format->GetWidth(), format->GetHeight()};
  for (INT i = 0; i < control->GetMaskCount(); ++i) {
    const MASK_INFO* mask = nullptr;
    // The mask's range is compared with the index inside the file, not the timeline frame, and its
    // end is exclusive.
    if (SUCCEEDED(control->GetMask(i, &mask)) && mask && mask->startFrame <= frame && frame < mask->endFrame)
      inForce.masks.push_back(*mask);
  }
  return inForce;
}

}  // namespace

std::optional<SourceMovie> FindSourceMovie(IRovaTimeLineFilePlayer& player, INT track, INT frame, const CJovLog& log) {
  SourceMovie source;
  const platform::ComPtr<IRovaFileReader> reader = ReaderAtFrame(player, track, frame, source.frameInFile);
  if (!reader) {
    log.Info(L"target file reader couldn't be found");
    return std::nullopt;
  }
  const wchar_t* moviePath = nullptr;
  if (FAILED(reader->GetPath(&moviePath)) || !moviePath) moviePath = L"";
  source.path = moviePath;
  log.Info(L"target movie file found : %s", source.path.c_str());
  source.masks = MasksInForce(player, *reader, source.frameInFile);

  const auto proxy = platform::QueryAs<IRovaProxyFileInfo>(reader.Get());
  if (!proxy) return source;
  const wchar_t* original = nullptr;
  // Without a usable original path the timeline's own file stays the source, and the marker does
  // not fail for it.
  if (FAILED(proxy->GetProxyFilePath(&original)) || !original || !*original) {
    log.Warn(L"original movie file path is not set");
  } else if (SamePathIgnoringCase(original, source.path)) {
    log.Warn(L"movie file path and original movie file path is same");
  } else {
    source.path = original;
    log.Info(L"original movie file path : %s", source.path.c_str());
  }
  return source;
}
