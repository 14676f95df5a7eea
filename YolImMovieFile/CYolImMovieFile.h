#pragma once
// The shipped movie file importer: "Movie File", with its settings file,
// accepting files with a moving video stream and building
// CMovieClipInfoParser records.

#include <memory>
#include <string>

#include "YolImMovieFile/CImSetting.h"
#include "YolImMovieFile/CYolImBaseMovieFile.h"

// The internal name, also the bracketed prefix of the importer's log lines.
inline constexpr wchar_t kMovieFileImporterName[] = L"Movie File";
inline constexpr GUID kMovieFileImporterId = platform::MakeGuid("49645F4A-CC8F-4207-971A-355E29926B3A");

class CYolImMovieFile final : public CYolImBaseMovieFile {
 public:
  CYolImMovieFile(IYolProductBrowserSetting* product, IJovLogWriter* log);
  // Saves the settings file.
  ~CYolImMovieFile() override;

  // Loads the texts and the settings, then the base's reader engine.
  HRESULT Init() override;

  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override;

 protected:
  INT IsStillImageAllowed() override { return 0; }
  // A file without video, or whose video is a still image, is not a movie.
  HRESULT CheckStreamFormat(IRovaFileReader* reader) override;
  HRESULT CreateClipInfo(IYolClipInfo** clip, const MovieClipOrigin& origin, const std::wstring& path,
                         IRovaFileReader* reader, LONG status, DWORD checkSum) override;

 private:
  std::wstring localizedName_;
  std::wstring description_;
  std::shared_ptr<CImSetting> settings_;
};
