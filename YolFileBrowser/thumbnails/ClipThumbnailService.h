/*
 * Abstract calls that check, fetch, copy and create a clip's thumbnail, each for one kind at a
 * time, so that the caller depends on no concrete creator.
 */
#pragma once
// What a view's thumbnail thread asks of the thumbnail creator.

#include <string>

#include "YolClipInfo.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

class ClipThumbnailService {
 public:
  // Virtual so that deleting an implementation through a pointer to this interface runs its own
  // destructor.
  virtual ~ClipThumbnailService() = default;
  [[nodiscard]] virtual HRESULT CheckThumbnailFile(INT kind, IYolClipInfo* clip, const std::wstring& folder,
                                                   INT* updated) = 0;
  [[nodiscard]] virtual HRESULT CheckSpecialThumbnailFileExists(INT kind, IYolClipInfo* clip,
                                                                const std::wstring& folder, INT* updated) = 0;
  [[nodiscard]] virtual HRESULT CopyThumbnailFile(INT kind, IYolClipInfo* clip, INT* copied) = 0;
  [[nodiscard]] virtual HRESULT CreateThumbnail(HWND window, INT kind, INT clipIndex, IYolClipInfo* clip,
                                                platform::Event* stop, const std::wstring& folder) = 0;
};
