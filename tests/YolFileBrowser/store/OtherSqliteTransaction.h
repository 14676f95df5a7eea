#pragma once
// Another process that holds an exclusive transaction on a SQLite database
// with the sqlite3 tool until the test lets it go, as another instance of
// the system writing to a shared store would.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

class OtherSqliteTransaction {
 public:
  // Starts "sqlite3 -bail -batch <database>", runs begin (BEGIN EXCLUSIVE,
  // or BEGIN IMMEDIATE for a pending write that readers may share) and waits
  // until the tool reports that it holds the lock. Held() tells whether it
  // got there.
  explicit OtherSqliteTransaction(const std::filesystem::path& database, std::string_view begin = "BEGIN EXCLUSIVE");
  ~OtherSqliteTransaction();
  OtherSqliteTransaction(const OtherSqliteTransaction&) = delete;
  OtherSqliteTransaction& operator=(const OtherSqliteTransaction&) = delete;

  bool Held() const { return held_; }
  // Ends the tool, which rolls its transaction back and frees the lock.
  void Release();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool held_ = false;
};
