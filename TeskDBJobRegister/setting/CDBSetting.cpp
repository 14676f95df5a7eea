/*
 * Loads the connection values in three steps: ReadValues walks the XML into a local Values, Load
 * deciphers the stored password, and then the members are replaced. A failure in either of the
 * first two steps returns before the record is touched. While reading, two depth counters tell
 * whether a tag lies inside the right elements, and the last field name decides where a text goes.
 */
#include "TeskDBJobRegister/setting/CDBSetting.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "TeskDBJobRegister/cipher/StoredPassword.h"
#include "platform/com/Boundary.h"
#include "platform/xml/XmlReader.h"

namespace {

using platform::xml::XmlNodeType;

// Lengths must be equal too, so dbHOST matches dbHost and dbHost2 does not.
bool IsNamed(std::wstring_view name, std::wstring_view wanted) {
  return std::ranges::equal(name, wanted, [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

// The values a reading has taken so far.
struct Values {
  std::wstring host;
  std::wstring databaseName;
  std::wstring userName;
  std::wstring storedPassword;

  // A text under another name is dropped, so extra elements in the file are passed over.
  void Take(std::wstring_view field, std::wstring value) {
    if (IsNamed(field, L"dbHost"))
      host = std::move(value);
    else if (IsNamed(field, L"dbName"))
      databaseName = std::move(value);
    else if (IsNamed(field, L"dbUser"))
      userName = std::move(value);
    else if (IsNamed(field, L"dbPassword"))
      storedPassword = std::move(value);
  }
};

// Reads the whole file. Inside a "dbconnect" of a "setting", every start or
// end tag names the field that the text after it sets.
HRESULT ReadValues(const std::wstring& path, Values& values) {
  platform::xml::XmlReader reader;
  HRESULT hr = reader.Open(path);
  if (FAILED(hr)) return hr;
  int openSettings = 0;
  int openConnects = 0;
  std::wstring field;
  XmlNodeType type{};
  while ((hr = reader.Read(&type)) == S_OK) {
    if (type == XmlNodeType::Element || type == XmlNodeType::EndElement) {
      const std::wstring name = reader.LocalName();
      const bool opens = type == XmlNodeType::Element && !reader.IsEmptyElement();
      // A self-closing element counts 0, as no text can lie inside it; counting it as opened would
      // leave the depth too high.
      const int change = opens ? 1 : (type == XmlNodeType::EndElement ? -1 : 0);
      if (IsNamed(name, L"setting")) {
        openSettings += change;
      } else if (IsNamed(name, L"dbconnect") && (openSettings > 0 || openConnects > 0)) {
        openConnects += change;
      } else if (openConnects > 0) {
        field = name;
      }
    } else if (type == XmlNodeType::Text && openConnects > 0) {
      // With setting, dbconnect and dbHost opened in turn and the text db1, both counters stand at
      // 1, field is dbHost and host becomes db1.
      values.Take(field, reader.Value());
    }
  }
  // S_FALSE marks the end of the input, the one way out of the loop that counts as success.
  return hr == S_FALSE ? S_OK : hr;
}

}  // namespace

HRESULT CDBSetting::Load(const wchar_t* path) {
  return platform::GuardResult([&] {
    // A copy, so path may even point into path_, which is assigned further down.
    const std::wstring file = path ? std::wstring(path) : path_;
    Values values;
    HRESULT hr = ReadValues(file, values);
    if (FAILED(hr)) return hr;
    std::wstring password;
    // A missing or empty password does not go to the cipher; the load can still succeed, with an
    // empty password.
    if (!values.storedPassword.empty()) {
      hr = DecryptPassword(values.storedPassword.c_str(), password);
      if (FAILED(hr)) return hr;
    }
    // The path is copied first because a copy can throw; the moves after it cannot, so the record
    // changes as a whole or not at all.
    path_ = file;
    host_ = std::move(values.host);
    databaseName_ = std::move(values.databaseName);
    userName_ = std::move(values.userName);
    password_ = std::move(password);
    return S_OK;
  });
}
