#pragma once
// The five colour labels of the browser (a colour and a title each) in their
// own database, "Label.sqlite3" in a data folder. The values live in the
// browser settings; the store only loads them into it and saves them from
// it. Table t_label holds one row per label: LabelId 1 to 5 (the entry's
// number + 1), Color and Title.
//
// Threads: the UI thread only; no lock.

#include <sqlite3.h>

#include <string>

#include "JovLogWriter.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/log/JovLog.h"

class CLabelSetting {
 public:
  explicit CLabelSetting(IJovLogWriter* log) : log_(log) {}
  // Closes the database.
  ~CLabelSetting();
  CLabelSetting(const CLabelSetting&) = delete;
  CLabelSetting& operator=(const CLabelSetting&) = delete;

  // Creates folder with its parents and opens (or creates) the database in
  // it with its table. A damaged file is kept aside and a new one made
  // (CheckedStoreFile.h; FileSetAside names it). E_FAIL when the folder
  // cannot be made, the database cannot be opened or BEGIN fails; a
  // database opened before is closed first. A failed CREATE is only logged.
  [[nodiscard]] HRESULT Open(LPCWSTR folder) noexcept;

  // Where the last Open kept a damaged file, or empty.
  const std::wstring& FileSetAside() const { return setAside_; }

  // Fills each label of settings from the row of its LabelId; labels
  // without a row, and rows of other ids, change nothing. E_FAIL when the
  // store is closed (also when its file has vanished) or BEGIN fails; failed
  // reads are logged and give S_OK.
  [[nodiscard]] HRESULT LoadLabelInfo(CBrowserSetting& settings) noexcept;

  // Writes the five labels of settings as the rows 1 to 5. E_FAIL as for
  // Load, or when the statement does not prepare; a row that fails is
  // logged and the others are still written.
  [[nodiscard]] HRESULT SaveLabelInfo(CBrowserSetting& settings);

 private:
  [[nodiscard]] HRESULT SaveLabelInfoImpl(CBrowserSetting& settings);
  [[nodiscard]] HRESULT CreateTable();
  // Closes the store when its database file has been removed, so that no
  // operation writes to a file nobody sees or makes a new one.
  void CloseIfFileMissing();
  void Close();

  CJovLog log_;
  std::string path_;
  std::wstring setAside_;
  sqlite3* db_ = nullptr;
};
