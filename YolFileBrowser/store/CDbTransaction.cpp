/*
 * Runs BEGIN in a constructor and COMMIT or ROLLBACK at the end of the scope, and remembers both
 * results. One constructor retries a busy database up to a limit, the other tries once and reports
 * it. End settles the transaction a single time, and the destructor calls it for owners that did
 * not. TryEnd steps COMMIT once and may leave the transaction open for another call.
 */
#include "YolFileBrowser/store/CDbTransaction.h"

CDbTransaction::CDbTransaction(IJovLogWriter* log, sqlite3* db, HRESULT* begin, std::chrono::milliseconds busyLimit)
    : log_(log), db_(db), busyLimit_(busyLimit) {
  if (db_ && Execute("BEGIN IMMEDIATE")) begin_ = S_OK;
  if (begin) *begin = begin_;
}

CDbTransaction::CDbTransaction(IJovLogWriter* log, sqlite3* db, Mode mode, HRESULT* begin)
    : log_(log), db_(db), busyLimit_(kBusyRetryLimit) {
  const char* sql = mode == Mode::Read ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE";
  const SqliteStatement statement = PrepareStatement(db_, sql);
  // A null connection has no error code to read, so it is reported as misuse.
  int result = statement ? sqlite3_step(statement.get()) : (db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE);
  if (result == SQLITE_DONE && mode == Mode::Read) result = TakeReadLock();
  if (result == SQLITE_DONE)
    begin_ = S_OK;
  else if (result != SQLITE_BUSY)
    log_.Error(L"SQL exec error : %d (%S)", result, sql);
  // For a busy file begin_ stays E_FAIL although the caller gets S_FALSE, so a later End sends no
  // SQL.
  if (begin) *begin = result == SQLITE_BUSY ? S_FALSE : begin_;
}

// An owner that wants the result calls End itself.
CDbTransaction::~CDbTransaction() {
  // Comparing with the count at the start, not with zero, lets a transaction begun during another
  // exception's unwinding still commit.
  if (std::uncaught_exceptions() > uncaughtAtBegin_) failed_ = true;
  (void)End();
}

HRESULT CDbTransaction::End() {
  if (!ended_) {
    ended_ = true;
    endResult_ = Finish();
  }
  return endResult_;
}

HRESULT CDbTransaction::TryEnd() {
  // These cases need no COMMIT attempt, so End settles them with its stored result, E_FAIL or a
  // rollback.
  if (ended_ || FAILED(begin_) || failed_ || sqlite3_get_autocommit(db_)) return End();
  const SqliteStatement statement = PrepareStatement(db_, "COMMIT");
  const int result = statement ? sqlite3_step(statement.get()) : sqlite3_errcode(db_);
  // SQLite keeps the transaction open when COMMIT is busy, so ended_ stays false and the call can
  // be repeated.
  if (result == SQLITE_BUSY) return S_FALSE;
  ended_ = true;
  endResult_ = S_OK;
  if (result != SQLITE_DONE) {
    log_.Error(L"SQL exec error : %d (COMMIT)", result);
    RollBackOnce();
    endResult_ = E_FAIL;
  }
  return endResult_;
}

HRESULT CDbTransaction::Finish() {
  // Nothing to end when BEGIN failed, or when SQLite rolled the transaction
  // back itself after an error (the connection is in autocommit mode again).
  if (FAILED(begin_) || sqlite3_get_autocommit(db_)) return E_FAIL;
  if (failed_) {
    RollBackOnce();
    return E_FAIL;
  }
  if (Execute("COMMIT")) return S_OK;
  // A COMMIT that failed may leave the transaction open, and the connection could not begin
  // another one.
  RollBackOnce();
  return E_FAIL;
}

bool CDbTransaction::Execute(const char* sql) {
  const SqliteStatement statement = PrepareStatement(db_, sql);
  const int result = statement ? StepWithBusyRetry(statement.get(), busyLimit_) : sqlite3_errcode(db_);
  if (result == SQLITE_DONE) return true;
  if (result == SQLITE_BUSY)
    log_.Error(L"SQL exec timeout (%S)", sql);
  else
    log_.Error(L"SQL exec error : %d (%S)", result, sql);
  return false;
}

void CDbTransaction::RollBackOnce() {
  const SqliteStatement statement = PrepareStatement(db_, "ROLLBACK");
  const int result = statement ? sqlite3_step(statement.get()) : sqlite3_errcode(db_);
  if (result != SQLITE_DONE) log_.Error(L"SQL exec error : %d (rollback)", result);
}

int CDbTransaction::TakeReadLock() {
  // BEGIN DEFERRED takes no lock by itself; the first read does, and the open transaction keeps it
  // after this statement is finalized.
  const SqliteStatement statement = PrepareStatement(db_, "SELECT count(*) FROM sqlite_master;");
  const int result = statement ? sqlite3_step(statement.get()) : sqlite3_errcode(db_);
  // A row means the read worked; it is turned into SQLITE_DONE, the one success value the
  // constructor tests for.
  if (result == SQLITE_ROW) return SQLITE_DONE;
  RollBackOnce();
  return result;
}
