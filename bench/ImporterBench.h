#pragma once
// What the importer benchmarks share: the plug-in's loading, the search
// folder handed to the importer, one check timed as the browser runs it, and
// the peer that reads the head of every file of the same tree in the same
// process.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "YolImporter.h"
#include "YolWatchFolderSetting.h"
#include "platform/com/ComObject.h"
#include "platform/win/Module.h"

namespace bench {

// A search folder with sub-folders and no password.
class BenchFolder final : public platform::ComObject<IYolWatchFolderSetting> {
 public:
  explicit BenchFolder(std::wstring path) : path_(std::move(path)) {}
  HRESULT SetCatalogName(LPCWSTR) noexcept override { return S_OK; }
  LPCWSTR GetCatalogName() noexcept override { return L"Bench"; }
  HRESULT SetCatalogGuid(const GUID*) noexcept override { return S_OK; }
  const GUID* GetCatalogGuid() noexcept override { return &id_; }
  HRESULT SetCatalogInfoManager(IYolCatalogInfoManager*) noexcept override { return S_OK; }
  IYolCatalogInfoManager* GetCatalogInfoManager() noexcept override { return nullptr; }
  HRESULT SetImporterName(LPCWSTR) noexcept override { return S_OK; }
  LPCWSTR GetImporterName() noexcept override { return L""; }
  HRESULT SetImporterGuid(const GUID*) noexcept override { return S_OK; }
  const GUID* GetImporterGuid() noexcept override { return &id_; }
  HRESULT SetFolderPath(LPCWSTR) noexcept override { return S_OK; }
  LPCWSTR GetFolderPath() noexcept override { return path_.c_str(); }
  HRESULT SetUserNamePassword(LPCWSTR, LPCWSTR) noexcept override { return S_OK; }
  HRESULT GetUserNamePassword(LPCWSTR* user, LPCWSTR* password) noexcept override {
    *user = *password = L"";
    return S_OK;
  }
  HRESULT SetSearchSubFolder(INT) noexcept override { return S_OK; }
  INT GetSearchSubFolder() noexcept override { return 1; }
  HRESULT SetUserEncryptionPassword(LPCWSTR) noexcept override { return S_OK; }
  LPCWSTR GetUserEncryptionPassword() noexcept override { return L""; }
  HRESULT SetAnalysisPluginName(LPCWSTR) noexcept override { return S_OK; }
  LPCWSTR GetAnalysisPluginName() noexcept override { return L""; }

 private:
  std::wstring path_;
  GUID id_ = platform::MakeGuid("3D0C8E51-7A2B-4C96-8F10-5B4E2A9D7C63");
};

// Loads the plug-in from the program folder; its factory, or null (said on
// standard error).
CreateYolImporterFunction LoadImporterPlugin(platform::Module& plugin, std::wstring_view fileName);

// Runs one check to its end, committing on each update as the browser does;
// the seconds it took.
double RunCheck(IYolImporter* importer);

// The floor of a confirming scan: every file under the tree found by a
// recursive walk, opened, and its first 4 KiB read and hashed with SHA-256;
// the seconds, or a negative value when a file could not be read. files
// receives the number of files.
double ReadHeads(const std::filesystem::path& tree, std::size_t& files);

}  // namespace bench
