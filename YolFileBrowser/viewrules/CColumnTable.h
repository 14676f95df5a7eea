#pragma once
// The column table behind IYolColumnTable, made by CreateColumnTable. It
// starts from the built-in definitions, takes what "ColumnTable.xml" in the
// product's data folder says (hidden columns, aliases) and writes the file
// back, normalised, when the last reference goes. A file that exists but is
// refused (not well-formed, or without a "columnTable" element) is kept as
// "ColumnTable.xml.bak" before the new one is written; when it cannot be
// kept, the file is left alone and nothing is written.

#include <map>
#include <string>

#include "JovLogWriter.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "common/xml/XmlDocFile.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// log may be null. E_POINTER for a null product or table.
[[nodiscard]] HRESULT CreateColumnTable(IJovLogWriter* log, IYolProductBrowserSetting* product,
                                        IYolColumnTable** table);

// The text up to and including its last character that is not a decimal
// digit; empty for a text of digits only.
std::wstring StripTrailingDigits(const std::wstring& text);

class CColumnTable final : public platform::ComObject<IYolColumnTable> {
 public:
  CColumnTable(IJovLogWriter* log, IYolProductBrowserSetting* product);
  ~CColumnTable() override;

  void InitDefaultColumns();
  // Reads the file over the defaults; a failure leaves them.
  [[nodiscard]] HRESULT Load();
  [[nodiscard]] HRESULT Save() noexcept;
  // The table is saved when it goes only once it was made whole: a table
  // whose making failed half-way would write a file that lost the user's
  // settings.
  void MarkComplete() { complete_ = true; }

  BOOL IsColumnValid(INT id) noexcept override;
  HRESULT GetCaption(INT id, std::wstring* text) noexcept override;
  HRESULT GetGroupCaption(INT id, std::wstring* text) noexcept override;
  HRESULT GetLabelCaption(INT id, std::wstring* text) noexcept override;
  HRESULT GetAscendingCaption(INT id, std::wstring* text) noexcept override;
  HRESULT GetDescendingCaption(INT id, std::wstring* text) noexcept override;

 private:
  struct COLUMN_STRING_INFO {
    bool valid = true;
    std::wstring caption;
    std::wstring aliasName;
  };

  std::wstring GetColumnFilePath() const;
  void ReadItems(const tinyxml2::XMLElement& table);
  XmlDocumentHolder BuildDocument() const;
  void WriteItems(tinyxml2::XMLElement& table) const;
  // Moves a refused file out of the way of the save; false when it stays.
  [[nodiscard]] bool KeepRefusedFile(const std::wstring& path) const;
  // The caption shown for id, empty for an unknown one.
  std::wstring ShownCaption(INT id) const;
  // The shown caption followed by the suffix of the id's kind, empty for an
  // unknown id.
  [[nodiscard]] HRESULT SuffixedCaption(INT id, const wchar_t* suffix, const wchar_t* dateSuffix,
                                        std::wstring* text) const;

  CJovLog log_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::map<INT, COLUMN_STRING_INFO> columns_;
  bool refusedFile_ = false;
  bool complete_ = false;
};
