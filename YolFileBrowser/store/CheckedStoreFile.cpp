/*
 * Opens a store file, runs SQLite's quick check on it and, when the file proves damaged, closes
 * it, renames it with its journal and opens a fresh one at the old path. The connection is closed
 * before the move. Errors other than SQLITE_CORRUPT and SQLITE_NOTADB do not count as damage, so a
 * store that is merely locked is not moved away.
 */
#include "YolFileBrowser/store/CheckedStoreFile.h"

#include <time.h>

#include <string_view>
#include <system_error>

#include "YolFileBrowser/store/PrivateFile.h"
#include "YolFileBrowser/store/SqliteStatement.h"
#include "platform/text/Utf.h"

namespace {

bool IsDamage(int result) { return result == SQLITE_CORRUPT || result == SQLITE_NOTADB; }

// True when the file does not read as a database or its check reports
// anything but "ok".
bool IsDamaged(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &raw, nullptr);
  const SqliteStatement statement(raw);
  // A busy file fails here or at the step below with another code and is reported as undamaged, so
  // the caller keeps the connection it has.
  if (prepared != SQLITE_OK) return IsDamage(prepared);
  const int result = sqlite3_step(statement.get());
  if (result != SQLITE_ROW) return IsDamage(result);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  return !text || std::string_view(text) != "ok";
}

[[nodiscard]] HRESULT OpenFile(const std::filesystem::path& file, sqlite3** db) {
  if (!PrepareStoreFile(file)) return E_FAIL;
  const std::u16string file16 = platform::WideToUtf16(platform::Utf8ToWide(file.string()));
  if (sqlite3_open16(file16.c_str(), db) == SQLITE_OK) return S_OK;
  // SQLite can hand back a connection even when the open fails, and it must still be closed to
  // free it.
  sqlite3_close(*db);
  *db = nullptr;
  return E_FAIL;
}

std::string UtcStamp() {
  const time_t now = ::time(nullptr);
  struct tm utc {};
  ::gmtime_r(&now, &utc);
  // The stamp takes 16 characters and the closing null, well within the buffer, and has no colon
  // or space that would be awkward in a file name.
  char text[32] = {};
  ::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Moves file (and its journal, which must not be played into the new file)
// to a free name; the new path, or empty when it could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  const std::string stem = file.string() + ".damaged-" + UtcStamp();
  std::error_code error;
  for (int number = 1; number < 100; ++number) {
    // The first try is the bare stem, the next ones end in -2 up to -99. A name whose journal
    // exists counts as taken too, because rename would replace either file.
    const std::filesystem::path aside = number == 1 ? stem : stem + "-" + std::to_string(number);
    if (std::filesystem::exists(aside, error) || std::filesystem::exists(aside.string() + "-journal", error)) continue;
    std::filesystem::rename(file, aside, error);
    if (error) return {};
    const std::filesystem::path journal = file.string() + "-journal";
    if (std::filesystem::exists(journal, error)) std::filesystem::rename(journal, aside.string() + "-journal", error);
    return aside;
  }
  return {};
}

}  // namespace

HRESULT OpenCheckedStoreFile(const std::filesystem::path& file, sqlite3** db, std::wstring* setAside,
                             const CJovLog& log) {
  if (!db || !setAside) return E_POINTER;
  *db = nullptr;
  setAside->clear();
  sqlite3* opened = nullptr;
  if (FAILED(OpenFile(file, &opened))) return E_FAIL;
  if (!IsDamaged(opened)) {
    *db = opened;
    return S_OK;
  }
  sqlite3_close(opened);
  const std::filesystem::path aside = MoveAside(file);
  if (aside.empty()) {
    log.Error(L"damaged store file could not be set aside : %S", file.c_str());
    return E_FAIL;
  }
  log.Warn(L"damaged store file set aside : %S -> %S", file.c_str(), aside.c_str());
  if (FAILED(OpenFile(file, &opened))) return E_FAIL;
  *setAside = platform::Utf8ToWide(aside.string());
  *db = opened;
  return S_OK;
}
