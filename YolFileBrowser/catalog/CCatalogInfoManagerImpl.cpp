/*
 * Supplies the steps that the preset SQL builds on: running a statement once, and turning texts to
 * and from their enciphered form.
 */
#include "YolFileBrowser/catalog/CCatalogInfoManagerImpl.h"

#include "YolFileBrowser/clipcache/ClipCacheSql.h"

CCatalogInfoManagerImpl::CCatalogInfoManagerImpl(IYolCatalogInfoManager* store, IYolClipCacheControl* clipCache,
                                                 IJovLogWriter* log, sqlite3* db,
                                                 platform::ComPtr<CAesCryptString> cipher)
    : store_(store), clipCache_(clipCache), log_(log), db_(db), cipher_(std::move(cipher)) {}

// Meant for statements run for their effect: a first row counts as success but is not handed back.
bool CCatalogInfoManagerImpl::Run(const char* sql, const wchar_t* phrase,
                                  const std::function<void(sqlite3_stmt*)>& bind) {
  SqliteStatement statement = PrepareClipCacheStatement(db_, sql, log_, phrase);
  if (!statement) return false;
  bind(statement.get());
  const int result = StepClipCacheStatement(statement.get(), log_, phrase);
  return result == SQLITE_DONE || result == SQLITE_ROW;
}

// An empty result can mean no text, no cipher or a failed encipherment; callers that must tell
// these apart have to look at the input.
std::wstring CCatalogInfoManagerImpl::Encipher(LPCWSTR text) const {
  if (!text || !*text || !cipher_) return {};
  return cipher_->Encipher(text).value_or(std::wstring());
}

std::optional<std::wstring> CCatalogInfoManagerImpl::Decipher(const std::wstring& text) const {
  if (text.empty()) return std::wstring();
  // Nothing, rather than an empty text, so that an unreadable value is not taken for one that was
  // never set.
  if (!cipher_) return std::nullopt;
  return cipher_->Decipher(text.c_str());
}
