#pragma once
// Makes a clip's two thumbnail pictures from its movie files: the single
// thumbnail (one frame, 400 x 225) and the multiple one (twelve frames side
// by side, 4800 x 225), saved as JPEG files in the store's thumbnail folder
// and copied under their own names into the browser thumbnail folder. A
// clip whose movie gives no picture gets the audio-clip picture, its
// stills, or the "File parsing failed" picture, so every clip ends with two
// files. Server thumbnails (an http address recorded in the clip) are
// fetched instead.
//
// Threads: each clip view calls its creator from its own thumbnail thread,
// one clip at a time; the creator only posts progress (40966) to the view.

#include <QImage>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "RovaFileReader.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/thumbnails/ClipThumbnailService.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

class CBrowserSetting;

inline constexpr UINT WM_CLIP_THUMBNAIL_PROGRESS = 40966;
inline constexpr INT kSingleThumbnail = 0;
inline constexpr INT kMultipleThumbnail = 1;

class CThumbnailCreator : public ClipThumbnailService {
 public:
  CThumbnailCreator(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings);
  ~CThumbnailCreator() override;

  // Makes the browser thumbnail folder and the audio-clip picture. Returns 0.
  LONG Init(IJovLogWriter* log);
  // E_FAIL when the cached file of the clip is missing; otherwise records
  // its path (updated 1 when it changed) and makes the copy.
  HRESULT CheckThumbnailFile(INT kind, IYolClipInfo* clip, const std::wstring& folder, INT* updated) override;
  // For a clip whose recorded path is an http address: fetches the picture
  // into the folder when it is not there yet.
  HRESULT CheckSpecialThumbnailFileExists(INT kind, IYolClipInfo* clip, const std::wstring& folder,
                                          INT* updated) override;
  // Copies the recorded file into the browser thumbnail folder unless the
  // copy exists; E_FAIL when nothing is recorded.
  HRESULT CopyThumbnailFile(INT kind, IYolClipInfo* clip, INT* copied) override;
  [[nodiscard]] HRESULT GetSingleThumbnailCopyPath(IYolClipInfo* clip, std::wstring& path);
  [[nodiscard]] HRESULT GetMultipleThumbnailCopyPath(IYolClipInfo* clip, std::wstring& path);
  // Makes, saves and records the thumbnail of the kind; E_ABORT when stop is
  // set before or during the work.
  HRESULT CreateThumbnail(HWND window, INT kind, INT clipIndex, IYolClipInfo* clip, platform::Event* stop,
                          const std::wstring& folder) override;

  // The cache name of the clip's thumbnail of the kind in the folder. A stem
  // too long for the file system's 255 bytes is shortened and followed by
  // its SHA-256, as the server thumbnails are named.
  static std::wstring GetThumbnailFilePath(INT kind, IYolClipInfo* clip, IYolClipAdditionalInfo* info,
                                           const std::wstring& folder);

 private:
  struct Job;

  [[nodiscard]] HRESULT OpenMovieFile(IRovaFileReader* reader, const wchar_t* path, platform::Event* stop);
  [[nodiscard]] HRESULT CreateSingleThumbnail(Job& job, QImage& picture);
  [[nodiscard]] HRESULT CreateMultipleThumbnail(Job& job, QImage& picture);
  [[nodiscard]] HRESULT DrawFrame(IRovaFileReader* reader, INT frame, QImage& picture, int x);
  [[nodiscard]] HRESULT CreateAudioClipThumbnail(Job& job);
  [[nodiscard]] HRESULT CreateStillImageThumbnail(Job& job);
  [[nodiscard]] HRESULT CreateFailureThumbnail(Job& job);
  // Saves, records and copies both kinds.
  void SaveBoth(Job& job, const QImage& single, const QImage& multiple);
  [[nodiscard]] HRESULT SaveJpegFile(const std::wstring& path, const QImage& picture);
  std::wstring CopyPathOf(INT kind, IYolClipAdditionalInfo* info) const;

  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> settings_;
  CJovLog log_;
  // Entry 0: the audio-clip picture.
  std::vector<std::shared_ptr<QImage>> placeholders_;
  // The thumbnail files that were made but could not be saved.
  std::set<std::wstring> unsaved_;
};
