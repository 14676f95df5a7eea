#pragma once
// One explicit transaction on a SQLite connection for the length of a scope.
// BEGIN IMMEDIATE takes the write lock at once, so a busy database is waited
// for (with the busy retry) before the owner has read anything. Two deferred
// transactions that both read first and then write would each hold the read
// lock the other's write waits for, and both would wait out the limit.
//
// The transaction commits unless the owner marks it failed: an owner whose
// statements belong together (a replace that deletes and re-registers) marks
// it when one of them fails, and nothing of its work is kept. Owners whose
// rows are independent log their failures and go on. A scope left by an
// exception, as when the heap runs out, keeps nothing either.
//
// Threads: lives on the stack of one call; no lock.

#include <sqlite3.h>

#include <chrono>
#include <exception>

#include "JovLogWriter.h"
#include "YolFileBrowser/store/SqliteStatement.h"
#include "common/log/JovLog.h"

class CDbTransaction {
 public:
  // Begins the transaction on db (not owned); begin (may be null) receives
  // S_OK, or E_FAIL when BEGIN failed (a null connection, a database busy
  // for longer than busyLimit). The owner runs its statements only after
  // S_OK. A failed BEGIN is logged (log may be null).
  CDbTransaction(IJovLogWriter* log, sqlite3* db, HRESULT* begin = nullptr,
                 std::chrono::milliseconds busyLimit = kBusyRetryLimit);

  // How a transaction that begins without waiting takes the file: Write
  // as above; Read with BEGIN DEFERRED, for an owner that only reads, which
  // shares the file with another connection's pending write.
  enum class Mode { Write, Read };
  // Begins once, without waiting for a busy database, so that an owner
  // that holds a lock of its own can let it go while it waits: begin
  // receives S_OK, S_FALSE when another connection holds the file (nothing
  // begun, nothing logged), or E_FAIL (logged). A Read transaction takes
  // the file's shared lock as it begins, so its statements meet no busy
  // file later.
  CDbTransaction(IJovLogWriter* log, sqlite3* db, Mode mode, HRESULT* begin);
  // Ends the transaction when End has not; rolls it back when an exception
  // thrown after it began leaves its scope.
  ~CDbTransaction();
  CDbTransaction(const CDbTransaction&) = delete;
  CDbTransaction& operator=(const CDbTransaction&) = delete;

  // The transaction will end with ROLLBACK.
  void MarkFailed() { failed_ = true; }

  // Ends the transaction now: COMMIT, or ROLLBACK when it was marked failed.
  // S_OK only when the owner's work was committed; E_FAIL when BEGIN had
  // failed, the transaction was marked failed, SQLite had already rolled it
  // back, or COMMIT failed (then it is rolled back). Later calls give the
  // same result and do nothing.
  [[nodiscard]] HRESULT End();
  // Ends the transaction like End, but steps COMMIT once: S_FALSE when
  // another connection's read holds the commit back; the transaction is
  // then still open, and TryEnd or End may be called again.
  [[nodiscard]] HRESULT TryEnd();

 private:
  [[nodiscard]] HRESULT Finish();
  // Runs sql with the busy retry and logs a failure; true for SQLITE_DONE.
  [[nodiscard]] bool Execute(const char* sql);
  void RollBackOnce();
  // Steps a read of the schema once; SQLITE_DONE when the shared lock is
  // held, else the step's result (the transaction rolled back).
  int TakeReadLock();

  CJovLog log_;
  sqlite3* db_;
  std::chrono::milliseconds busyLimit_;
  HRESULT begin_ = E_FAIL;
  bool failed_ = false;
  bool ended_ = false;
  HRESULT endResult_ = E_FAIL;
  const int uncaughtAtBegin_ = std::uncaught_exceptions();
};
