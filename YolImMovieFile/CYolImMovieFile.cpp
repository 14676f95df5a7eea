/*
 * Supplies the movie-specific steps that the base importer calls from its parse worker: a test of
 * the opened stream, then the making of the clip record. Init fills the texts and settings before
 * the base's own Init runs. Teardown goes the other way, ending the threads first and releasing
 * the settings last.
 */
#include "YolImMovieFile/CYolImMovieFile.h"

#include "RovaVideoInfo.h"
#include "platform/com/OutValue.h"

namespace {

constexpr wchar_t kLocalizedName[] = L"Video file importer";
constexpr wchar_t kDescription[] = L"Import each video file is as a clip.";
constexpr wchar_t kSettingsFile[] = L"YolImMovieFile.xml";

}  // namespace

CYolImMovieFile::CYolImMovieFile(IYolProductBrowserSetting* product, IJovLogWriter* log)
    : CYolImBaseMovieFile(product, log) {}

CYolImMovieFile::~CYolImMovieFile() {
  // The check thread calls back into this class; it ends before the
  // settings are saved and the members go.
  Term();
  settings_.reset();
}

HRESULT CYolImMovieFile::Init() {
  localizedName_ = kLocalizedName;
  description_ = kDescription;
  std::wstring settingsPath;
  const wchar_t* dataFolder = Product() ? Product()->GetDataFolder() : nullptr;
  // A data folder of "/data" gives "/data/Importer/YolImMovieFile.xml"; without a product or
  // folder the path stays empty, and the settings object is still made.
  if (dataFolder && *dataFolder) settingsPath = std::wstring(dataFolder) + L"/Importer/" + kSettingsFile;
  settings_ = std::make_shared<CImSetting>(Log().Get(), settingsPath);
  settings_->Load();
  return CYolImBaseMovieFile::Init();
}

// The two texts point into this object's strings, which are empty until Init has run.
HRESULT CYolImMovieFile::GetImporterDesc(IMPORTER_DESC* desc) noexcept {
  return platform::WriteOut(
      desc, {kMovieFileImporterName, kMovieFileImporterId, 0, 0, localizedName_.c_str(), description_.c_str()});
}

// A failure here does not drop the file: FileReaderThread turns it into kMovieNotParsed and still
// has a record made.
HRESULT CYolImMovieFile::CheckStreamFormat(IRovaFileReader* reader) {
  platform::ComPtr<IRovaVideoInfo> video;
  HRESULT hr = reader->GetVideoInfo(video.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  RovaStreamFormat format{};
  hr = reader->GetStreamFormat(&format);
  if (FAILED(hr)) return hr;
  // The engine answers a placeholder picture for a file of sound alone.
  if (format.video == RovaVideo_None) return E_FAIL;
  if ((format.video & 0x1000) != 0) {
    Log().Info(L"[%s] stream format not match", Name().c_str());
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CYolImMovieFile::CreateClipInfo(IYolClipInfo** clip, const MovieClipOrigin& origin, const std::wstring& path,
                                        IRovaFileReader* reader, LONG status, DWORD checkSum) {
  return CreateMovieClipRecord<CMovieClipInfoParser>(clip, origin, path, reader, status, checkSum);
}
