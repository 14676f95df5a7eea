/*
 * Tests open a store through Open, fill it with presets from UserPreset and SmartOf, and check the
 * outcome through the store's interfaces or by running SQL on its database file from outside. The
 * data folder does not exist until something makes it, so a test may plant a file of its own
 * before the first Open. Stores opened in one test share that folder and one log writer, which
 * lets a test close a store and open it again to see what was kept. The helpers check with EXPECT,
 * so they go on and return even when a step failed.
 */
#pragma once
// A preset store in a data folder of the test's own, with a registry and
// a runtime folder of its own, and the sqlite3 tool to look into its file.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScopedVariable.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/store/CByteBuffer.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

class CatalogStore : public testing::Test {
 protected:
  // Both kinds of store get the same arguments and differ only in the creating function, so a test
  // can check that a placeholder leaves the very same folder untouched.
  platform::ComPtr<IYolCatalogInfoManager> Open(bool placeholder = false) {
    platform::ComPtr<IYolCatalogInfoManager> store;
    const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, platform::WideFromPath(dataFolder_),
                                                L"Library", L"Favorites", L"/thumbs"};
    const HRESULT hr = placeholder
                           ? CreateDummyCatalogInfoManager(store.ReleaseAndGetAddressOf(), arguments, log_.Get())
                           : CreateCatalogInfoManager(store.ReleaseAndGetAddressOf(), arguments, log_.Get());
    EXPECT_EQ(hr, S_OK);
    return store;
  }

  // Runs as a separate process and so sees only committed rows. The tool prints one line per row
  // with columns parted by a bar, and NULL as nothing.
  std::string Sql(const std::string& sql) const {
    const ProgramResult result = RunProgram({"sqlite3", file_.string(), sql});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
  }

  // Only builds the preset; it has no row in the file until the test passes it to AddCatalogInfo.
  platform::ComPtr<IYolCatalogInfo> UserPreset(IYolCatalogInfoManager* store, const wchar_t* name,
                                               const wchar_t* folder) {
    platform::ComPtr<IYolCatalogInfo> preset;
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name, kCatalogTypeUser, nullptr, store), S_OK);
    platform::ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetFolderPath(folder), S_OK);
    EXPECT_EQ(setting->SetImporterName(L"Movie"), S_OK);
    EXPECT_EQ(setting->SetUserNamePassword(L"viewer", L"s3cret-share"), S_OK);
    EXPECT_EQ(setting->SetUserEncryptionPassword(L"file-key"), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
    return preset;
  }

  static platform::ComPtr<IYolCatalogInfo> SmartOf(IYolCatalogInfo* base, const wchar_t* name,
                                                   std::vector<BYTE> bytes) {
    platform::ComPtr<IYolCatalogInfo> smart;
    EXPECT_EQ(base->CreateSmartCatalogInfo(name, smart.ReleaseAndGetAddressOf()), S_OK);
    platform::ComPtr<IByteBuffer> data;
    EXPECT_EQ(CreateByteBuffer(data.ReleaseAndGetAddressOf(), static_cast<ULONG>(bytes.size())), S_OK);
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (!bytes.empty()) std::memcpy(data->GetData(), bytes.data(), bytes.size());
    EXPECT_EQ(platform::QueryAs<IYolCatalogInfoCondition>(smart.Get())
                  ->AddCondition(std::make_shared<IYolCatalogInfoCondition::FINDER_CONDITION_INFO>(
                      IYolCatalogInfoCondition::FINDER_CONDITION_INFO{
                          platform::MakeGuid("11111111-2222-3333-4444-555555555555"), data})),
              S_OK);
    return smart;
  }

  // The Base64 text of a stored condition, deciphered with the installation's
  // cipher; empty when the row is not marked as enciphered.
  static std::string Deciphered(std::string stored) {
    while (!stored.empty() && stored.back() == '\n') stored.pop_back();
    // The mark is four characters long, which is why the cipher text starts at substr(4).
    if (!stored.starts_with("aes:")) return {};
    platform::ComPtr<IYolCryptString> cipher;
    EXPECT_EQ(CreateAesCryptString(cipher.ReleaseAndGetAddressOf()), S_OK);
    return platform::WideToUtf8(cipher->Decrypt(platform::Utf8ToWide(stored.substr(4)).c_str()));
  }

  TemporaryFolder folder_;
  TemporaryFolder registry_;
  TemporaryFolder runtime_;
  ScopedVariable registryVariable_{"VYRA_REGISTRY_FOLDER", registry_.Path().string()};
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
  // Members are built in the order of their declaration: folder_ must come before dataFolder_, and
  // dataFolder_ before file_.
  std::filesystem::path dataFolder_ = folder_.Path() / "data";
  std::filesystem::path file_ = dataFolder_ / "Catalog" / "Catalog.sqlite3";
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};
