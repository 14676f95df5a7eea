/*
 * Reads the column settings from their XML file and writes them back. Load lays the file's items
 * over the columns already in memory and records in refusedFile_ when a file was there but could
 * not be accepted. Save consults that flag and first has KeepRefusedFile move such a file aside,
 * writing nothing if that fails. What is written is built from the column definitions, so an item
 * whose key matches no definition is gone after the next save.
 */
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "YolFileBrowser/settings/SettingsPath.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "YolFileBrowser/viewrules/ColumnDefinition.h"
#include "common/files/CNamedFileMutexLock.h"
#include "common/xml/XmlText.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

using tinyxml2::XMLElement;

namespace {

constexpr const char* kTableElement = "columnTable";
constexpr const char* kNamespace = "http://schemas.zarvo.invalid/Fernhill/ColumnTable";

// Tells a person who edits the file what each element means (in Japanese,
// as the file has always said it).
constexpr const char* kExplanation =
    "\n"
    "    このファイルを編集することで表示項目のカスタマイズが可能です。\n"
    "\n"
    "    表示内容をカスタマイズしたい項目を以下の要領で編集してください。各 "
    "<item>タグが「タイトル」や「収録日時」といった一項目に相当します\n"
    "\n"
    "    <item>\n"
    "        <columnKey>RecDate</columnKey>\n"
    "        <valid>1</valid>\n"
    "        <aliasName>検査日</aliasName>\n"
    "    </item>\n"
    "\n"
    "    columnKey - 項目名\n"
    "    valid     - 項目の有効無効の設定（1:有効、0:無効）\n"
    "                無効に設定した項目はアプリケーション上で表示されません\n"
    "    aliasName - 表示名\n"
    "                ここに何も設定しない場合には標準の文字列が使用されます\n"
    "    ";

bool SameKeyIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter because std::tolower is undefined for a negative char, which bytes of UTF-8
  // text can be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Null both when the child is missing and when it holds no text, so callers need not tell the two
// apart.
const char* ChildText(const XMLElement& parent, const char* name) {
  const XMLElement* child = parent.FirstChildElement(name);
  return child ? child->GetText() : nullptr;
}

// A column stays shown unless its "valid" text reads as the decimal number
// 0, as "%d" reads it: blanks, a sign, then digits. "no", "false" or an
// empty element keep it shown.
bool ShownByText(const char* text) {
  if (!text) return true;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text == '+' || *text == '-') ++text;
  if (*text < '0' || *text > '9') return true;
  // Zeros are passed over until another digit proves the number is not 0: "00" and "0x" hide the
  // column, "01" and "10" show it.
  for (; *text >= '0' && *text <= '9'; ++text)
    if (*text != '0') return true;
  return false;
}

bool IsRegularFile(const std::wstring& path) {
  // lstat judges the path itself, so a symbolic link, a folder and a missing file all give false.
  struct stat status {};
  return lstat(platform::WideToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::wstring CColumnTable::GetColumnFilePath() const {
  return JoinSettingsPath(product_->GetDataFolder(), L"ColumnTable.xml");
}

HRESULT CColumnTable::Load() {
  const std::wstring path = GetColumnFilePath();
  if (path.empty()) return E_FAIL;
  XmlDocumentHolder document;
  if (FAILED(XmlDocLoadFromFile(log_.Get(), document, path))) {
    // A failed load with no regular file in place leaves nothing to keep, so the flag stays false
    // and Save may write at once.
    refusedFile_ = IsRegularFile(path);
    return E_FAIL;
  }
  const XMLElement* table = document->FirstChildElement(kTableElement);
  if (!table) {
    log_.Warn(L"column table file has no columnTable element : %s", path.c_str());
    refusedFile_ = true;
    return E_FAIL;
  }
  // The columns are touched only from here on, so each failure above leaves the defaults complete.
  ReadItems(*table);
  return S_OK;
}

void CColumnTable::ReadItems(const XMLElement& table) {
  for (const XMLElement* item = table.FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
    const char* key = ChildText(*item, "columnKey");
    if (!key || !*key) continue;
    for (const ColumnDefinition& column : kColumnDefinitions) {
      if (!SameKeyIgnoringCase(key, column.key)) continue;
      // The caption set by InitDefaultColumns stays in the entry. When two items name the same
      // column the later one wins, even if it lacks a "valid" element, which then reads as shown.
      COLUMN_STRING_INFO& strings = columns_[column.id];
      strings.valid = ShownByText(ChildText(*item, "valid"));
      strings.aliasName = Utf8ToWide(ChildText(*item, "aliasName"));
      break;
    }
  }
}

HRESULT CColumnTable::Save() noexcept {
  return platform::GuardResult([&] {
    const std::wstring path = GetColumnFilePath();
    if (path.empty()) return E_FAIL;
    // The file is looked at again because it may have gone since Load; then there is nothing to
    // move. The move has to come before the write, which would otherwise replace the user's text.
    if (refusedFile_ && IsRegularFile(path) && !KeepRefusedFile(path)) return E_FAIL;
    return XmlDocSaveToFile(log_.Get(), BuildDocument(), path);
  });
}

bool CColumnTable::KeepRefusedFile(const std::wstring& path) const {
  const std::wstring kept = path + L".bak";
  try {
    const CNamedFileMutexLock lock(path);
    // Both names are in the same folder, and rename replaces a backup left by an earlier run, so
    // one backup exists at most.
    if (std::rename(platform::WideToUtf8(path).c_str(), platform::WideToUtf8(kept).c_str()) != 0) {
      log_.Error(L"column table file cannot be kept, not saved : %s", kept.c_str());
      return false;
    }
  } catch (const std::runtime_error&) {
    // An exception of this type, for instance from taking the lock, counts like a failed rename:
    // Save gives up and the file stays where it is.
    log_.Error(L"column table file cannot be kept, not saved : %s", kept.c_str());
    return false;
  }
  log_.Warn(L"column table file not accepted, kept as : %s", kept.c_str());
  return true;
}

XmlDocumentHolder CColumnTable::BuildDocument() const {
  // The document owns every element made from it, so the raw pointers below are valid only while
  // it lives.
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  XMLElement* table = document->NewElement(kTableElement);
  table->SetAttribute("xmlns:fernhill", kNamespace);
  table->SetAttribute("version", "1.00");
  document->InsertEndChild(table);
  table->InsertEndChild(document->NewComment(kExplanation));
  WriteItems(*table);
  return document;
}

void CColumnTable::WriteItems(XMLElement& table) const {
  // Walking the definitions rather than the map gives the file a fixed order and one item for each
  // definition, hidden columns included.
  for (const ColumnDefinition& column : kColumnDefinitions) {
    const auto found = columns_.find(column.id);
    const bool valid = found == columns_.end() || found->second.valid;
    XMLElement* item = table.InsertNewChildElement("item");
    item->InsertNewChildElement("columnKey")->SetText(column.key);
    item->InsertNewChildElement("valid")->SetText(valid ? 1 : 0);
    XMLElement* alias = item->InsertNewChildElement("aliasName");
    // The alias itself is written, not the shown caption; a column without one thus keeps
    // following the standard caption after the next load.
    if (found != columns_.end()) alias->SetText(WideToUtf8(found->second.aliasName.c_str()).c_str());
  }
}
