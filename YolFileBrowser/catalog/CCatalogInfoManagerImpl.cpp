/*
 * Provides the shared helpers of the SQL object. Run takes one statement through preparing,
 * binding and a single step; Encrypt and Decrypt pass text through the cipher received at
 * construction.
 */
#include "YolFileBrowser/catalog/CCatalogInfoManagerImpl.h"

#include "YolFileBrowser/clipcache/ClipCacheSql.h"

CCatalogInfoManagerImpl::CCatalogInfoManagerImpl(IYolCatalogInfoManager* store, IYolClipCacheControl* clipCache,
                                                 IJovLogWriter* log, sqlite3* db,
                                                 platform::ComPtr<IYolCryptString> cipher)
    : store_(store), clipCache_(clipCache), log_(log), db_(db), cipher_(std::move(cipher)) {}

bool CCatalogInfoManagerImpl::Run(const char* sql, const wchar_t* phrase,
                                  const std::function<void(sqlite3_stmt*)>& bind) {
  SqliteStatement statement = PrepareClipCacheStatement(db_, sql, log_, phrase);
  if (!statement) return false;
  bind(statement.get());
  const int result = StepClipCacheStatement(statement.get(), log_, phrase);
  // A statement that yields a row also counts as success, though the row itself is not read.
  return result == SQLITE_DONE || result == SQLITE_ROW;
}

std::wstring CCatalogInfoManagerImpl::Encrypt(LPCWSTR text) const {
  // Empty input and a missing cipher both give an empty text, so the result alone does not tell
  // them apart.
  if (!text || !*text || !cipher_) return {};
  return cipher_->Encrypt(text);
}

std::wstring CCatalogInfoManagerImpl::Decrypt(const std::wstring& text) const {
  if (text.empty() || !cipher_) return {};
  return cipher_->Decrypt(text.c_str());
}
