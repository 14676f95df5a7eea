/*
 * Carries in/out marks, user markers, mask presets and exporter settings between the player and
 * the server by way of files on disk. Each exchange takes its path from MakeExchangePath; an
 * upload then sweeps the key's old folders, has the data's owner save and calls the server, while
 * a download calls the server first and loads afterwards. The in/out and marker transfers share
 * ThroughExchangeFile; the mask preset and exporter transfers run their own steps, with their own
 * handling of S_FALSE, empty files and failures. SetClip has to come before a clip transfer can do
 * anything.
 */
#include "JovFilePlayer/services/serverexchange/CServerSerializeHelper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>

#include "JovFilePlayer/services/fileutil/FolderCleanup.h"
#include "JovFilePlayer/services/fileutil/PrivateFolders.h"
#include "JovFilePlayer/services/serverexchange/ExchangeFolders.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Utf.h"
#include "platform/ui/MainWindow.h"

namespace {

// An exchange file the server wrote with something in it (a link is not
// taken for one).
bool HasContent(const std::wstring& path) {
  // O_NOFOLLOW makes the open fail when the path's last part is a link, and fstat then asks about
  // the opened file itself, so the answer cannot concern another file put at the path in between.
  const int handle = ::open(platform::WideToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return false;
  struct stat status {};
  const bool filled = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
  ::close(handle);
  return filled;
}

// lstat reports on a link itself, so a link to a folder counts as no folder; so does a path that
// cannot be examined.
bool IsFolder(const std::wstring& path) {
  struct stat status {};
  return ::lstat(platform::WideToUtf8(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The exporter's id as the server knows it: lower-case digits with hyphens,
// no braces.
std::wstring ExporterIdText(const GUID& id) {
  std::wstring text = platform::GuidToString(id);
  // Drops the first and last character, the braces: "{0A1B...}" becomes "0A1B...", which the loop
  // below turns into "0a1b...". The result serves both as a folder name under the exporter key and
  // as the id passed to the server, so the two stay in step.
  text = text.substr(1, text.size() - 2);
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

struct ShareableExporter {
  platform::ComPtr<IJovExporterShareSetting> share;
  std::wstring id;
  std::wstring localizedName;
};

// Keeps the exporters that offer the share interface and can describe themselves; the others drop
// out without a log entry. Each result holds its own interface pointer and copies of the texts. A
// null localized name becomes an empty one, because building a wstring from null is undefined.
std::vector<ShareableExporter> ShareableExporters(const JovExporterList& exporters) {
  std::vector<ShareableExporter> found;
  for (const auto& exporter : exporters) {
    auto share = platform::QueryAs<IJovExporterShareSetting>(exporter.Get());
    _JOV_EXPORTER_DESC desc{};
    if (!share || FAILED(exporter->GetExporterDesc(&desc))) continue;
    found.push_back({std::move(share), ExporterIdText(desc.id), desc.localizedName ? desc.localizedName : L""});
  }
  return found;
}

}  // namespace

CServerSerializeHelper::CServerSerializeHelper(IJovLogWriter* log, IServerApi* server, IJovPlayerSetting* settings,
                                               IJovProductPlayerSetting* product,
                                               std::shared_ptr<MaskPresetManagerService> maskPresets,
                                               const JovExporterList& exporters, Clock clock)
    : log_(log),
      server_(server),
      settings_(settings),
      maskPresets_(std::move(maskPresets)),
      exporters_(exporters),
      clock_(std::move(clock)) {
  // The folder is read once, here, and kept as a copy: a later change of the product's temporary
  // folder does not reach this helper.
  const wchar_t* temporary = product ? product->GetTempFolder() : nullptr;
  temporaryFolder_ = temporary ? temporary : L"";
}

CServerSerializeHelper::~CServerSerializeHelper() = default;

void CServerSerializeHelper::SetClip(std::shared_ptr<InOutManagerService> inOut, IJovMarkerManager* markers) {
  inOut_ = std::move(inOut);
  markers_ = platform::ComPtr<IJovMarkerManager>(markers);
}

void CServerSerializeHelper::ReleaseClip() {
  inOut_.reset();
  markers_ = nullptr;
}

// Without settings the answer is false, so exchange files are deleted.
bool CServerSerializeHelper::KeepsTemporaryFiles() { return settings_ && settings_->GetIsTempFilePreserved() != 0; }

// One reading of the clock serves both folder and file name, so the two agree on the day even when
// midnight passes during the call. Names go down to the second: two calls for one key within the
// same second give the same path.
HRESULT CServerSerializeHelper::MakeExchangePath(const std::wstring& key, std::wstring& path) {
  const std::time_t now = clock_();
  log_.Info(L"create web api tmp folder : %s", ExchangeFolderOfDay(temporaryFolder_, key, now).c_str());
  path = ExchangeFilePath(temporaryFolder_, key, now);
  log_.Info(L"web api tmp file path : %s", path.c_str());
  return S_OK;
}

// S_FALSE means the key's folder could not be listed, as on a first transfer when it does not
// exist yet; the uploads ignore the result.
HRESULT CServerSerializeHelper::DeleteOldExchangeFolders(const std::wstring& key) {
  const std::wstring keyFolder = temporaryFolder_ + L"/" + key;
  const long long limit = ExchangeSweepLimit(clock_());
  // The key's folder itself is listed only when it is no link.
  const int handle = ::open(platform::WideToUtf8(keyFolder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* listing = handle < 0 ? nullptr : ::fdopendir(handle);
  if (!listing) {
    // fdopendir takes over the descriptor only when it succeeds, and closedir then closes it;
    // after a failure it still has to be closed here.
    if (handle >= 0) ::close(handle);
    return S_FALSE;
  }
  // Names are collected first and deleted once the listing is closed, since removing entries while
  // readdir walks the folder leaves it unspecified what the walk still returns.
  std::vector<std::string> old;
  while (const dirent* entry = ::readdir(listing)) {
    long long day = 0;
    struct stat status {};
    // Entries whose names do not read as a day are passed over. The limit itself stays: on 10
    // March 2024 it is 20240303, so 20240302 goes and 20240303 is kept.
    if (!ExchangeFolderDay(entry->d_name, day) || day >= limit) continue;
    // Looks the entry up relative to the open listing and without following links, so files and
    // links with a dated name are left alone.
    if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
      continue;
    old.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : old) {
    const std::wstring folder = keyFolder + L"/" + platform::Utf8ToWide(name);
    log_.Info(L"delete old folder. %s", folder.c_str());
    DeleteFolderTree(folder);
  }
  return S_OK;
}

void CServerSerializeHelper::RemoveKeyFolders(const std::wstring& key) {
  RemoveEmptyFolders(temporaryFolder_ + L"/" + key);
}

// The file has to go first: RemoveKeyFolders takes away empty folders only, and the dated folder
// is not empty while the file is in it. A failed unlink is ignored.
void CServerSerializeHelper::CleanUp(const std::wstring& key, const std::wstring& path) {
  if (KeepsTemporaryFiles()) return;
  ::unlink(platform::WideToUtf8(path).c_str());
  RemoveKeyFolders(key);
}

// A caller without settings passes false too, so the log then names the getter although it was not
// called. A missing server stops the transfer without a log entry.
bool CServerSerializeHelper::ClipTransferOn(bool on, const wchar_t* setting) {
  if (!on) log_.Info(L"CSetting::%s() return FALSE. skip", setting);
  return on && server_;
}

// For an upload, fill is the local save and take the server call; for a download it is the
// reverse. Only failure codes stop the sequence, so S_FALSE from fill still leads to take. The
// result of take is returned unchanged, after the clean-up.
HRESULT CServerSerializeHelper::ThroughExchangeFile(const std::wstring& key, const std::wstring& path,
                                                    const ExchangeStep& fill, const ExchangeStep& take) {
  HRESULT hr = fill.run(path.c_str());
  if (FAILED(hr)) {
    log_.Error(L"%s failed", fill.call);
    return hr;
  }
  hr = take.run(path.c_str());
  if (FAILED(hr)) {
    if (take.failureIsError) {
      log_.Error(L"%s failed", take.call);
    } else {
      log_.Info(L"%s failed", take.call);
    }
  }
  CleanUp(key, path);
  return hr;
}

HRESULT CServerSerializeHelper::SaveInoutToServerApi() {
  log_.Info(L"CServerSerializeHelper::SaveInoutToServerApi()");
  if (!ClipTransferOn(settings_ && settings_->GetServerSaveInOut(), L"GetServerSaveInOut") || !inOut_) return S_FALSE;
  std::wstring path;
  MakeExchangePath(kExchangeKeyInOut, path);
  DeleteOldExchangeFolders(kExchangeKeyInOut);
  return ThroughExchangeFile(
      kExchangeKeyInOut, path, {[&](const wchar_t* file) { return inOut_->Save(file); }, L"CInOutManager::Save()"},
      {[&](const wchar_t* file) { return server_->UploadInout(file); }, L"CServerApi::UploadInout()"});
}

HRESULT CServerSerializeHelper::LoadUserMarkerFromServerApi() {
  log_.Info(L"CServerSerializeHelper::LoadUserMarkerFromServerApi()");
  if (!ClipTransferOn(settings_ && settings_->GetServerSaveUserMark(), L"GetServerSaveUserMark") || !markers_)
    return S_FALSE;
  std::wstring path;
  MakeExchangePath(kExchangeKeyUserMarker, path);
  // No sweep comes before a download; old folders of this key go at the next
  // SaveUserMarkerToServerApi. A failed load of the markers is logged as information only, but its
  // code still reaches the caller.
  return ThroughExchangeFile(
      kExchangeKeyUserMarker, path,
      {[&](const wchar_t* file) { return server_->DownloadUserMarker(file); }, L"CServerApi::DownloadUserMarker()"},
      {[&](const wchar_t* file) { return markers_->LoadUserMarkerFile(file); }, L"CMarkerManager::LoadUserMarkerFile()",
       false});
}

HRESULT CServerSerializeHelper::SaveUserMarkerToServerApi() {
  log_.Info(L"CServerSerializeHelper::SaveUserMarkerToServerApi()");
  if (!ClipTransferOn(settings_ && settings_->GetServerSaveUserMark(), L"GetServerSaveUserMark") || !markers_)
    return S_FALSE;
  std::wstring path;
  MakeExchangePath(kExchangeKeyUserMarker, path);
  DeleteOldExchangeFolders(kExchangeKeyUserMarker);
  // The path without its file name, which is the dated folder; it has to exist before the marker
  // manager writes.
  const std::wstring folder = path.substr(0, path.rfind(L'/'));
  if (const int error = CreatePrivateFolderChain(folder); error != 0 && error != ENOTDIR)
    log_.Warn(L"SHCreateDirectoryEx failed : %d", error);
  // The folder test decides, not the error above: a creation error is only a warning when the
  // folder is there all the same. ENOTDIR is left out of the warning because this branch reports
  // that case.
  if (!IsFolder(folder)) {
    log_.Error(L"user mark tmp folder is not directory");
    ShowCenteredMessageBox(platform::ui::MainWindow(), L"Failed to create temporary folder", L"Error",
                           MB_OK | MB_ICONERROR);
    return E_FAIL;
  }
  return ThroughExchangeFile(
      kExchangeKeyUserMarker, path,
      {[&](const wchar_t* file) { return markers_->SaveUserMarkerFile(file); },
       L"CMarkerManager::SaveUserMarkerFile()"},
      {[&](const wchar_t* file) { return server_->UploadUserMarker(file); }, L"CServerApi::UploadUserMarker()"});
}

HRESULT CServerSerializeHelper::LoadMaskPresetFromWebApi() {
  log_.Info(L"CMainFrame::LoadMaskPresetFromWebApi()");
  if (!server_) return S_FALSE;
  std::wstring path;
  MakeExchangePath(kExchangeKeyMaskPreset, path);
  HRESULT hr = server_->DownloadMaskPreset(path.c_str());
  // S_FALSE means the server had no presets to give: the caller sees success, and the loaded
  // presets stay as they are.
  if (hr == S_FALSE) return S_OK;
  if (FAILED(hr)) {
    log_.Error(L"CServerApi::DownloadMaskPreset() failed");
    return hr;
  }
  // An empty or missing download gives nothing: the presets the frame
  // loaded stay, rather than being emptied and later saved empty.
  hr = S_OK;
  if (maskPresets_ && HasContent(path)) {
    hr = maskPresets_->Load();
    if (FAILED(hr)) {
      log_.Error(L"CMaskPresetManager::Load() failed");
      // A failed load may leave the presets half read, so they are reset. The failure code is kept
      // in hr and returned only after the clean-up below.
      maskPresets_->ResetDocument();
    }
  }
  CleanUp(kExchangeKeyMaskPreset, path);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CServerSerializeHelper::SaveMaskPresetToWebApi() {
  log_.Info(L"CMainFrame::SaveMaskPresetToWebApi()");
  if (!maskPresets_) return S_FALSE;
  // Without a server, or with preset upload not in use, the presets are still saved, and the
  // result of that save is the answer; no exchange path is made.
  if (!server_ || !server_->IsMaskPresetUploadUsed()) return maskPresets_->Save();
  std::wstring path;
  MakeExchangePath(kExchangeKeyMaskPreset, path);
  DeleteOldExchangeFolders(kExchangeKeyMaskPreset);
  HRESULT hr = maskPresets_->Save();
  if (FAILED(hr)) {
    log_.Error(L"CMaskPresetManager::Save() failed");
    // This return and the one after a failed upload come before CleanUp, so the exchange file is
    // not deleted on failure.
    return hr;
  }
  hr = server_->UploadMaskPreset(path.c_str());
  if (FAILED(hr)) {
    log_.Error(L"CServerApi::UploadMaskPreset() failed");
    return hr;
  }
  CleanUp(kExchangeKeyMaskPreset, path);
  return S_OK;
}

// One exporter's failure is logged and the loop goes on with the next, so the result is S_OK even
// when no setting was loaded. Callers cannot learn from it which exporters were updated.
HRESULT CServerSerializeHelper::LoadExporterSettingFromWebApi() {
  log_.Info(L"CMainFrame::LoadExporterSettingFromWebApi()");
  if (!server_) return S_FALSE;
  for (const ShareableExporter& exporter : ShareableExporters(exporters_)) {
    log_.Info(L"LoadExporterSettingFromWebApi() : %s", exporter.localizedName.c_str());
    // Each exporter has a key of its own below the common one, as in "Plon6_Exporter/<id>", so
    // files made in the same second do not collide.
    const std::wstring key = std::wstring(kExchangeKeyExporter) + L"/" + exporter.id;
    std::wstring path;
    MakeExchangePath(key, path);
    const HRESULT hr = server_->DownloadExporterSetting(path.c_str(), exporter.id.c_str());
    if (hr == S_FALSE) continue;
    if (FAILED(hr)) {
      log_.Error(L"CServerApi::DownloadExporterSetting() failed");
      continue;
    }
    if (HasContent(path) && FAILED(exporter.share->LoadShareSetting(path.c_str())))
      log_.Error(L"IJovExporterShareSetting::LoadShareSetting() failed");
    if (!KeepsTemporaryFiles()) ::unlink(platform::WideToUtf8(path).c_str());
  }
  // Files go one by one in the loop; the emptied folders of all exporters go here together, from
  // the common key down.
  if (!KeepsTemporaryFiles()) RemoveKeyFolders(kExchangeKeyExporter);
  return S_OK;
}

// Unlike the load, the first failure ends the whole save: later exporters are not tried, earlier
// uploads stand, and the failing exporter's file and the folders are left in place.
HRESULT CServerSerializeHelper::SaveExporterSettingToWebApi() {
  log_.Info(L"CMainFrame::SaveExporterSettingToWebApi()");
  if (!server_ || !server_->IsExporterSettingUploadUsed()) return S_FALSE;
  for (const ShareableExporter& exporter : ShareableExporters(exporters_)) {
    log_.Info(L"SaveExporterSettingToWebApi() : %s", exporter.localizedName.c_str());
    const std::wstring key = std::wstring(kExchangeKeyExporter) + L"/" + exporter.id;
    std::wstring path;
    MakeExchangePath(key, path);
    DeleteOldExchangeFolders(key);
    // The exporter writes into the folder as it finds it: made private here.
    CreatePrivateFolderChain(path.substr(0, path.rfind(L'/')));
    HRESULT hr = exporter.share->SaveShareSetting(path.c_str());
    if (FAILED(hr)) {
      log_.Error(L"IJovExporterShareSetting::SaveShareSetting() failed");
      return hr;
    }
    hr = server_->UploadExporterSetting(path.c_str(), exporter.id.c_str());
    if (FAILED(hr)) {
      log_.Error(L"CServerApi::UploadExporterSetting() failed");
      return hr;
    }
    if (!KeepsTemporaryFiles()) ::unlink(platform::WideToUtf8(path).c_str());
  }
  if (!KeepsTemporaryFiles()) RemoveKeyFolders(kExchangeKeyExporter);
  return S_OK;
}
