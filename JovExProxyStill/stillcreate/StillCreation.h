#pragma once
// The two steps that re-create one marker's still: reading the frame from
// the source recording (a reader kept open for the next marker of the same
// file) and writing it as a file of the player's still format under a free
// name in the destination folder. A failure names the reason the error
// list shows (a string id of the exporter), or none.

#include <string>

#include "JovExProxyStill/source/SourceMovie.h"
#include "JovExProxyStill/stilltypes/StillFileTypes.h"
#include "RovaImageEncoder.h"
#include "RovaReader.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

// No entry in the error list for the failure.
inline constexpr UINT kNoStillFailureText = 0;

class StillFrameReader {
 public:
  explicit StillFrameReader(IRovaLogger* logger) : logger_(logger) {}

  // S_OK with the frame at frameIndex of path read as fourCC with masks
  // painted on it (scaled to the recording's picture), and its format;
  // E_FAIL with the reason otherwise, also when a mask cannot be painted.
  [[nodiscard]] HRESULT Read(const std::wstring& path, INT frameIndex, VideoFourCC fourCC, const StillMasks& masks,
                             platform::ComPtr<IRovaVideoFrame>& frame, platform::ComPtr<IRovaVideoInfo>& format,
                             UINT& reason);

 private:
  platform::ComPtr<IRovaLogger> logger_;
  platform::ComPtr<IRovaFileReader> reader_;
  std::wstring readerPath_;
};

// masks moved onto a picture of size: each rectangle scaled outward to whole
// pixels, put in order and clipped as every mask is; a mask with nothing
// left is dropped.
std::vector<MASK_INFO> MasksOnPicture(const StillMasks& masks, SIZE picture);

// Writes frame as the still of stillPath (its name, the type's extension)
// into folder; S_OK or E_FAIL with the reason.
[[nodiscard]] HRESULT WriteStill(IRovaImageEncoder& encoder, IRovaVideoFrame& frame, IRovaVideoInfo& format,
                                 const StillFileType& type, const std::wstring& folder, const std::wstring& stillPath,
                                 const CJovLog& log, UINT& reason);
