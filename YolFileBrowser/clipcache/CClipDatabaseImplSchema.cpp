// The schema, the legacy migrations and the cipher steps of the clip cache.

#include <cwctype>
#include <new>
#include <optional>
#include <string>

#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheColumns.h"
#include "YolFileBrowser/clipcache/ClipCacheSchema.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/clipcache/ClipIdentity.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/store/DateTimeText.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/text/Utf.h"

namespace {

// A migration's copy and the drop of its legacy table, kept or undone
// together: a copy that failed half-way leaves no row behind, so running it
// again at the next open cannot store a row twice.
class MigrationSavepoint {
 public:
  explicit MigrationSavepoint(sqlite3* db) : db_(db) {
    begun_ = sqlite3_exec(db_, "SAVEPOINT clip_cache_migration;", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~MigrationSavepoint() {
    if (begun_ && !released_) {
      sqlite3_exec(db_, "ROLLBACK TO clip_cache_migration;", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, "RELEASE clip_cache_migration;", nullptr, nullptr, nullptr);
    }
  }
  MigrationSavepoint(const MigrationSavepoint&) = delete;
  MigrationSavepoint& operator=(const MigrationSavepoint&) = delete;
  bool Begun() const { return begun_; }
  // True when the savepoint was released.
  [[nodiscard]] bool Release() {
    released_ = sqlite3_exec(db_, "RELEASE clip_cache_migration;", nullptr, nullptr, nullptr) == SQLITE_OK;
    return released_;
  }

 private:
  sqlite3* db_;
  bool begun_ = false;
  bool released_ = false;
};

}  // namespace

CClipDatabaseImpl::CClipDatabaseImpl(sqlite3* db, IJovLogWriter* log) : db_(db), log_(log), batchQueries_(db) {
  if (db_) RegisterClipPathCollation(db_);
}

// Runs the schema steps in list order. A failed step is not passed to the caller: the result is
// S_OK either way, and a failed Create shows in the log.
HRESULT CClipDatabaseImpl::CreateTables() {
  // The cipher must exist before the steps run, because MigrateMedicalTable gives up without it. A
  // second call keeps the cipher it already has.
  if (!cipher_ && FAILED(CreateAesCryptString(cipher_.ReleaseAndGetAddressOf())))
    log_.Error(L"password cipher is not available; medical and DICOM data are not stored");
  bool groupsOk = true;
  for (const ClipCacheSchemaStep& step : ClipCacheSchemaSteps()) {
    switch (step.kind) {
      // The two migrations run whatever groupsOk says. Each one first looks for its legacy table
      // and undoes its own work when a statement fails, so a target table that could not be
      // created costs no legacy rows.
      case ClipCacheSchemaStep::Kind::MigrateMovie:
        MigrateMovieTable();
        break;
      case ClipCacheSchemaStep::Kind::MigrateMedical:
        MigrateMedicalTable();
        break;
      case ClipCacheSchemaStep::Kind::Alter:
        // Fails harmlessly once the column exists.
        if (groupsOk) sqlite3_exec(db_, step.sql, nullptr, nullptr, nullptr);
        break;
      case ClipCacheSchemaStep::Kind::Create:
        // After the first failed Create, the later Create and Alter steps are skipped, so only
        // that first error is logged.
        if (!groupsOk) break;
        if (const int result = sqlite3_exec(db_, step.sql, nullptr, nullptr, nullptr); result != SQLITE_OK) {
          log_.Error(L"SQL exec error : %d (%s)", result, step.what);
          groupsOk = false;
        }
        break;
    }
  }
  return S_OK;
}

const char* CClipDatabaseImpl::LegacyTableName(LegacyTable table) {
  return table == LegacyTable::Movie ? "t_movie" : "t_medical2";
}

bool CClipDatabaseImpl::IsTableExists(LegacyTable table) {
  constexpr wchar_t kWhat[] = L"select from sqlite_master in IsTableExists";
  const SqliteStatement statement = PrepareClipCacheStatement(
      db_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?;", log_, kWhat);
  if (!statement) return false;
  sqlite3_bind_text(statement.get(), 1, LegacyTableName(table), -1, SQLITE_STATIC);
  bool exists = false;
  // A table that cannot be looked up is taken as missing and left alone.
  (void)ForEachClipCacheRow(statement.get(), log_, kWhat,
                            [&](sqlite3_stmt* row) { exists = sqlite3_column_int64(row, 0) != 0; });
  return exists;
}

// IF EXISTS makes an absent table a success. SQLite drops tables transactionally, so within a
// MigrationSavepoint the drop is undone along with the copy.
HRESULT CClipDatabaseImpl::DeleteTable(LegacyTable table) {
  // Only the fixed names of the legacy tables are ever dropped.
  const char* sql = table == LegacyTable::Movie ? "DROP TABLE IF EXISTS t_movie;" : "DROP TABLE IF EXISTS t_medical2;";
  if (const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); result != SQLITE_OK) {
    log_.Error(L"SQL exec error : %d (drop table %S in DeleteTable)", result, LegacyTableName(table));
    return E_FAIL;
  }
  return S_OK;
}

void CClipDatabaseImpl::MigrateMovieTable() {
  if (!IsTableExists(LegacyTable::Movie)) return;
  MigrationSavepoint savepoint(db_);
  if (!savepoint.Begun()) return;
  const int result =
      sqlite3_exec(db_, "INSERT INTO t_channel_movie (ClipId, MoviePath) SELECT ClipId, MoviePath FROM t_movie;",
                   nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) {
    log_.Error(L"SQL exec error : %d (insert t_channel_movie from t_movie)", result);
    return;
  }
  // A savepoint that cannot be released is rolled back: the migration runs
  // again at the next open.
  if (SUCCEEDED(DeleteTable(LegacyTable::Movie))) (void)savepoint.Release();
}

void CClipDatabaseImpl::MigrateMedicalTable() {
  if (!IsTableExists(LegacyTable::Medical2)) return;
  // Without the cipher the rows would have to be written in the clear; the
  // legacy table stays until a later open has one.
  if (!cipher_) return;
  try {
    MigrationSavepoint savepoint(db_);
    if (!savepoint.Begun()) return;
    std::vector<MEDICAL_INFO_RECORD> records;
    if (FAILED(QueryMedicalRecordFromMedicalTable2(records))) return;
    if (FAILED(RegistrationMedicalRecordToMedicalTable3(records))) return;
    if (SUCCEEDED(DeleteTable(LegacyTable::Medical2))) (void)savepoint.Release();
  } catch (const std::bad_alloc&) {
    // As for a refused row: the copy is undone, the legacy table stays for
    // a later open, and this open goes on.
    log_.Error(L"out of memory (insert into t_medical3 in RegistrationMedicalRecordToMedicalTable3)");
  }
}

// One column stands for all six that the query adds: when OperatingSurgeon4 is there, the other
// five are taken to be there too. A reading that broke off counts as not found.
bool CClipDatabaseImpl::IsColumnExists() {
  constexpr wchar_t kWhat[] = L"pragma table t_medical2, column OperatingSurgeon4 in IsColumnExists";
  const SqliteStatement statement = PrepareClipCacheStatement(db_, "PRAGMA table_info(t_medical2);", log_, kWhat);
  if (!statement) return false;
  bool found = false;
  const bool done = ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
    // Column 1 of a table_info row is the column name. The comparison ignores case, as SQLite does
    // for column names.
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    if (name && sqlite3_stricmp(name, "OperatingSurgeon4") == 0) found = true;
  });
  return done && found;
}

HRESULT CClipDatabaseImpl::QueryMedicalRecordFromMedicalTable2(std::vector<MEDICAL_INFO_RECORD>& records) {
  constexpr wchar_t kWhat[] = L"select from t_medical2 in QueryMedicalRecordFromMedicalTable2";
  // The legacy columns in query order after ClipId and RecID; Anesthesiologist
  // is the first anesthesiologist of the newer tables.
  std::vector<std::string> names{"PatientID",
                                 "PatientNameKana",
                                 "PatientName",
                                 "Sex",
                                 "DateOfBirth",
                                 "Department",
                                 "OrderID",
                                 "DiseaseName",
                                 "SurgicalItem",
                                 "SurgicalSite",
                                 "OperativeProcsedure",
                                 "OperatingSurgeon1",
                                 "OperatingSurgeon2",
                                 "OperatingSurgeon3",
                                 "Anesthesiologist",
                                 "OperationRoom",
                                 "Remark1",
                                 "Remark2",
                                 "Remark3",
                                 "Remark4",
                                 "Remark5"};
  if (IsColumnExists())
    names.insert(names.end(), {"OperatingSurgeon4", "OperatingSurgeon5", "Anesthesiologist2", "Anesthesiologist3",
                               "Anesthesiologist4", "Anesthesiologist5"});
  std::string sql = "SELECT ClipId, RecID";
  for (const std::string& name : names) sql += ", " + name;
  sql += " FROM t_medical2;";
  const SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log_, kWhat);
  if (!statement) return E_FAIL;
  // Each legacy column's place in the newer list.
  std::vector<const MedicalColumn*> columns;
  for (const std::string& name : names) {
    const std::string current = name == "Anesthesiologist" ? "Anesthesiologist1" : name;
    for (const MedicalColumn& column : MedicalColumns())
      if (current == column.name) columns.push_back(&column);
  }
  HRESULT result = S_OK;
  const bool done = ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
    platform::ComPtr<IYolClipMedicalInfo> info;
    if (FAILED(CreateClipMedicalInfo(info.ReleaseAndGetAddressOf()))) {
      result = E_OUTOFMEMORY;
      return;
    }
    // A value the record did not take would go with the legacy table.
    const auto took = [&](HRESULT set) {
      if (FAILED(set)) result = set;
    };
    took(info->SetRecID(sqlite3_column_int(row, 1)));
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int index = static_cast<int>(i) + 2;
      const MedicalColumn& column = *columns[i];
      switch (column.kind) {
        case MedicalColumn::Kind::Sex:
          if (sqlite3_column_type(row, index) != SQLITE_NULL) took(info->SetSex(sqlite3_column_int(row, index)));
          break;
        case MedicalColumn::Kind::Date: {
          SYSTEMTIME date{};
          if (ParseDateTimeText(ClipCacheColumnText(row, index).c_str(), &date, nullptr))
            took(info->SetDateOfBirth(&date));
          break;
        }
        case MedicalColumn::Kind::Text:
          took(((*info).*column.set)(ClipCacheColumnText(row, index).c_str()));
          break;
      }
    }
    records.push_back({sqlite3_column_int(row, 0), std::move(info)});
  });
  if (!done) return E_FAIL;
  return result;
}

// A failed row does not stop the loop, but it makes the result E_FAIL, and the caller then rolls
// back the rows that did go in.
HRESULT CClipDatabaseImpl::RegistrationMedicalRecordToMedicalTable3(const std::vector<MEDICAL_INFO_RECORD>& records) {
  constexpr wchar_t kWhat[] = L"insert into t_medical3 in RegistrationMedicalRecordToMedicalTable3";
  const SqliteStatement statement = PrepareClipCacheStatement(db_, MedicalInsertSql().c_str(), log_, kWhat);
  if (!statement) return E_FAIL;
  HRESULT result = S_OK;
  for (const MEDICAL_INFO_RECORD& record : records)
    if (!InsertMedicalRow(statement.get(), record.clipId, record.info.Get(), kWhat)) result = E_FAIL;
  return result;
}

bool CClipDatabaseImpl::InsertMedicalRow(sqlite3_stmt* statement, INT clipId, IYolClipMedicalInfo* info,
                                         const wchar_t* what) {
  sqlite3_bind_int(statement, 1, clipId);
  sqlite3_bind_int(statement, 2, info->GetRecID());
  int position = 3;
  for (const MedicalColumn& column : MedicalColumns()) {
    std::wstring text;
    switch (column.kind) {
      case MedicalColumn::Kind::Sex:
        text = std::to_wstring(info->GetSex());
        break;
      case MedicalColumn::Kind::Date: {
        SYSTEMTIME date{};
        if (SUCCEEDED(info->GetDateOfBirth(&date))) text = FormatDateTimeTextOrEmpty(&date);
        break;
      }
      case MedicalColumn::Kind::Text:
        if (LPCWSTR value = (info->*column.get)()) text = value;
        break;
    }
    if (!BindEncipheredText(statement, position++, text, what)) return false;
  }
  return StepClipCacheStatement(statement, log_, what) == SQLITE_DONE;
}

bool CClipDatabaseImpl::BindEncipheredText(sqlite3_stmt* statement, int position, const std::wstring& text,
                                           const wchar_t* what) {
  if (text.empty() || !cipher_) {
    BindClipCacheText(statement, position, {});
    return true;
  }
  const std::optional<std::wstring> stored = cipher_->Encipher(text.c_str());
  if (!stored) {
    log_.Error(L"a text could not be enciphered (%s)", what);
    // The texts bound so far are patient data.
    sqlite3_clear_bindings(statement);
    return false;
  }
  BindClipCacheText(statement, position, *stored);
  return true;
}

std::wstring CClipDatabaseImpl::DecryptText(const std::wstring& text, const char* column) {
  if (text.empty()) return {};
  std::optional<std::wstring> plain = cipher_ ? cipher_->Decipher(text.c_str()) : std::nullopt;
  if (!plain || plain->empty()) {
    ++undecipheredCells_[column];
    return {};
  }
  return std::move(*plain);
}

// Writes one line per column instead of one per cell: three unreadable cells in one column give a
// single warning with the count 3. Clearing the counts keeps them out of the next report.
void CClipDatabaseImpl::LogUndecipheredCells() {
  for (const auto& [column, count] : undecipheredCells_)
    log_.Warn(L"%zu stored texts of column %S could not be deciphered and read as empty", count, column.c_str());
  undecipheredCells_.clear();
}
