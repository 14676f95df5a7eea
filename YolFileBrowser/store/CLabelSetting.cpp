/*
 * Keeps the colour labels in one SQLite table and moves them to and from the browser settings.
 * Open closes the old connection, has the file checked and opened, and makes the table. Loading
 * and saving first drop the connection if the file has gone, so a removed store fails at BEGIN.
 * Work on the table runs inside a CDbTransaction, and its statements are finalised before the
 * transaction ends.
 */
#include "YolFileBrowser/store/CLabelSetting.h"

#include <sys/stat.h>

#include <filesystem>

#include "YolFileBrowser/store/CDbTransaction.h"
#include "YolFileBrowser/store/CheckedStoreFile.h"
#include "YolFileBrowser/store/PrivateFile.h"
#include "YolFileBrowser/store/SqliteStatement.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace {

constexpr char kFileName[] = "Label.sqlite3";

// The UTF-16 text of column (empty for NULL).
std::wstring ColumnText(sqlite3_stmt* statement, int column) {
  // The text is asked for before its size, because this call may convert the value to UTF-16 and
  // the byte count must describe the converted form. Ten bytes give five units.
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
  if (!text) return {};
  const auto length = static_cast<std::size_t>(sqlite3_column_bytes16(statement, column)) / sizeof(char16_t);
  return platform::Utf16ToWide(std::u16string_view(text, length));
}

}  // namespace

CLabelSetting::~CLabelSetting() { Close(); }

HRESULT CLabelSetting::Open(LPCWSTR folder) noexcept {
  if (!folder) return E_POINTER;
  return platform::GuardResult([&] {
    Close();
    // Close still needs the old path to make that file private, so the path is emptied only after
    // it. A failed open then leaves no stale path behind.
    path_.clear();
    const std::filesystem::path file = std::filesystem::path(platform::WideToUtf8(folder)) / kFileName;
    if (FAILED(OpenCheckedStoreFile(file, &db_, &setAside_, log_))) return E_FAIL;
    path_ = file.string();
    return CreateTable();
  });
}

HRESULT CLabelSetting::CreateTable() {
  HRESULT begin = E_FAIL;
  CDbTransaction transaction(log_.Get(), db_, &begin);
  if (FAILED(begin)) return begin;
  const SqliteStatement statement = PrepareStatement(
      db_, "CREATE TABLE IF NOT EXISTS t_label (LabelId INTEGER PRIMARY KEY UNIQUE, Color INTEGER, Title TEXT);");
  const int result = statement ? StepWithBusyRetry(statement.get()) : sqlite3_errcode(db_);
  if (result != SQLITE_DONE) log_.Error(L"SQL exec error : %d (create table t_label)", result);
  return S_OK;
}

HRESULT CLabelSetting::LoadLabelInfo(CBrowserSetting& settings) noexcept {
  CloseIfFileMissing();
  HRESULT begin = E_FAIL;
  CDbTransaction transaction(log_.Get(), db_, &begin);
  if (FAILED(begin)) return begin;
  return platform::GuardResult([&] {
    const SqliteStatement statement = PrepareStatement(db_, "SELECT LabelId, Color, Title FROM t_label;");
    if (!statement) {
      log_.Error(L"SQL exec error : %d (select from t_label in LoadLabelInfoImpl)", sqlite3_errcode(db_));
      return S_OK;
    }
    for (;;) {
      // Each row restarts the busy period.
      const int result = StepWithBusyRetry(statement.get());
      if (result == SQLITE_DONE) break;
      if (result == SQLITE_BUSY) {
        log_.Error(L"SQL exec timeout (select from t_label in LoadLabelInfoImpl)");
        break;
      }
      if (result != SQLITE_ROW) {
        log_.Error(L"SQL exec error : %d (select from t_label in LoadLabelInfoImpl)", result);
        break;
      }
      // Rows of other ids name no label. The id is read whole: its low 32
      // bits alone could name a label.
      const sqlite3_int64 id = sqlite3_column_int64(statement.get(), 0);
      // An id of 4294967297 has 1 as its low 32 bits, yet is skipped here; id 3 passes and fills
      // entry 2.
      if (id < 1 || id > CBrowserSetting::kLabelCount) continue;
      const INT entry = static_cast<INT>(id - 1);
      // A NULL colour reads as 0. Labels set before a later row fails keep their new values, since
      // nothing is undone in settings.
      settings.SetLabelColor(entry, static_cast<COLORREF>(sqlite3_column_int64(statement.get(), 1)));
      settings.SetLabelTitle(entry, ColumnText(statement.get(), 2).c_str());
    }
    return S_OK;
  });
}

HRESULT CLabelSetting::SaveLabelInfo(CBrowserSetting& settings) {
  CloseIfFileMissing();
  HRESULT begin = E_FAIL;
  CDbTransaction transaction(log_.Get(), db_, &begin);
  if (FAILED(begin)) return begin;
  const HRESULT saved = platform::GuardResult([&] { return SaveLabelInfoImpl(settings); });
  // The five labels are kept together or not at all.
  if (FAILED(saved)) transaction.MarkFailed();
  const HRESULT committed = transaction.End();
  return FAILED(saved) ? saved : committed;
}

HRESULT CLabelSetting::SaveLabelInfoImpl(CBrowserSetting& settings) {
  const SqliteStatement statement =
      PrepareStatement(db_, "INSERT OR REPLACE INTO t_label (LabelId, Color, Title) VALUES (?, ?, ?);");
  if (!statement) return E_FAIL;
  HRESULT saved = S_OK;
  for (INT entry = 0; entry < CBrowserSetting::kLabelCount && SUCCEEDED(saved); ++entry) {
    const std::u16string title = platform::WideToUtf16(settings.GetLabelTitle(entry));
    sqlite3_bind_int(statement.get(), 1, entry + 1);
    // The 64-bit bind holds any unsigned 32-bit colour without turning a high one negative.
    sqlite3_bind_int64(statement.get(), 2, settings.GetLabelColor(entry));
    // The length is in bytes, so four UTF-16 units are passed as 8. SQLITE_TRANSIENT makes SQLite
    // copy the text, which dies at the end of this turn.
    sqlite3_bind_text16(statement.get(), 3, title.c_str(), static_cast<int>(title.size() * sizeof(char16_t)),
                        SQLITE_TRANSIENT);
    const int result = StepWithBusyRetry(statement.get());
    if (result == SQLITE_BUSY)
      log_.Error(L"SQL exec timeout (insert into t_label in SaveLabelInfoImpl)");
    else if (result != SQLITE_DONE)
      log_.Error(L"SQL exec error : %d (insert into t_label in SaveLabelInfoImpl)", result);
    if (result != SQLITE_DONE) saved = E_FAIL;
    sqlite3_clear_bindings(statement.get());
    // SQLite refuses a bind on a statement that has been stepped and not reset, so the next label
    // depends on this call.
    sqlite3_reset(statement.get());
  }
  return saved;
}

void CLabelSetting::CloseIfFileMissing() {
  struct stat status {};
  // On POSIX an open file outlives its removal, so the connection alone does not show that the
  // file has gone. Any failure of stat counts as a missing file.
  if (db_ && ::stat(path_.c_str(), &status) != 0) Close();
}

void CLabelSetting::Close() {
  if (!db_) return;
  sqlite3_close(db_);
  db_ = nullptr;
  if (!path_.empty()) MakeFilePrivate(path_);
}
