#include "JovFilePlayer/services/marks/InOutThumbnail.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/text/Path.h"
#include "platform/win/ErrnoResult.h"

HRESULT DeleteInOutThumbnail(CInOutManager& model, INT track, INT frame) {
  // Under the model's lock, so that no range can take the frame between the
  // check and the deletion.
  CAutoLock held(&model.GetLock());
  if (model.IsThumbnailFrameUsed(track, frame)) return S_FALSE;
  std::wstring path;
  // Without a thumbnail folder no thumbnail was written.
  if (FAILED(model.GetThumbnailPath(track, frame, path))) return S_OK;
  std::error_code error;
  std::filesystem::remove(platform::PathFromWide(path), error);
  return error ? platform::HResultFromErrno(error.value()) : S_OK;
}
