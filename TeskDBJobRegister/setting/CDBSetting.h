#pragma once
// One reading of the job server's connection setting file: database host,
// database name, user name and the deciphered database password. The file
// is written by the job server's tools; this library only reads it:
//
//   <tesk version="3"><setting><dbconnect>
//     <dbHost>...</dbHost><dbName>...</dbName><dbUser>...</dbUser>
//     <dbPassword>stored password</dbPassword>
//   </dbconnect></setting></tesk>
//
// Element names are matched without regard to letter case; "dbconnect"
// counts only inside a "setting", and a later value replaces an earlier one.
//
// Threads: one thread at a time; callers share a loaded record read-only.

#include <string>

#include "platform/com/Result.h"

class CDBSetting {
 public:
  explicit CDBSetting(std::wstring path = {}) : path_(std::move(path)) {}

  // Reads the file at path, or at the record's own path when null. S_OK
  // when the whole file was read. A file that cannot be opened, is not well
  // formed, holds a document type declaration, or whose password does not
  // decipher gives the reader's or the cipher's failure, and the record
  // keeps the values it had: a file read only in part never counts as read.
  [[nodiscard]] HRESULT Load(const wchar_t* path = nullptr);

  const std::wstring& Path() const { return path_; }
  const std::wstring& Host() const { return host_; }
  const std::wstring& DatabaseName() const { return databaseName_; }
  const std::wstring& UserName() const { return userName_; }
  // Never logged.
  const std::wstring& Password() const { return password_; }

 private:
  std::wstring path_;
  std::wstring host_;
  std::wstring databaseName_;
  std::wstring userName_;
  std::wstring password_;
};
