/*
 * Gives clip cache tests a real SQLite file to work on. The constructor writes a cipher key and IV
 * to the registry, Open makes the file and its tables, and Query and Script run the sqlite3 tool
 * on file_, apart from the store's own connection.
 */
#include "ClipCacheFixture.h"

#include "YolFileBrowser/CDbTransaction.h"
#include "YolFileBrowser/ClipCacheFile.h"
#include "common/PasswordCipherKey.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"
#include "support/RunProgram.h"

ClipCacheFixture::ClipCacheFixture() {
  platform::RegistryKey key;
  EXPECT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, key), S_OK);
  EXPECT_EQ(key.SetString(kPasswordCipherKeyValue, L"0123456789abcdef"), S_OK);
  EXPECT_EQ(key.SetString(kPasswordCipherIvValue, L"fedcba9876543210"), S_OK);
}

ClipCacheFixture::~ClipCacheFixture() { Close(); }

void ClipCacheFixture::Open() {
  Close();
  ASSERT_EQ(OpenClipCacheFile(platform::Utf8ToWide(dataFolder_.string()).c_str(), &db_, &path_), S_OK);
  store_ = std::make_unique<CClipDatabaseImpl>(db_, log_.Get());
  HRESULT begin = E_FAIL;
  CDbTransaction transaction(log_.Get(), db_, &begin);
  ASSERT_EQ(begin, S_OK);
  store_->CreateTables();
}

void ClipCacheFixture::Close() {
  if (!db_) return;
  // The store was built on db_, so it goes before the connection closes. Setting db_ to null
  // afterwards makes a repeated Close, such as the destructor's, return at once.
  store_.reset();
  CloseClipCacheFile(db_, path_, log_.Get());
  db_ = nullptr;
}

std::string ClipCacheFixture::Query(const std::string& sql) const {
  const ProgramResult result = RunProgram({"sqlite3", file_.string(), sql});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

void ClipCacheFixture::Script(const std::string& sql) const {
  std::filesystem::create_directories(file_.parent_path());
  const ProgramResult result = RunProgram({"sqlite3", "-bail", file_.string(), sql});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
}
