#pragma once
// The document of one settings file and the typed access to its keys, shared
// by the browser's and the player's settings. The file holds a declaration, a
// root element with its namespace and "version" attributes, and one
// "setting" element whose sections hold the keys:
//
//   <root xmlns:root="..." version="1.00"><setting><general><audioVolume>100</audioVolume>...
//
// A section is the first child of "setting" with its name, a key the first
// child of its section with its name; a missing one is appended when first
// used, so a getter writes its default into the file and reads it back.
// Numbers are the leading decimal integer of the element's text, 0 when there
// is none. Nothing here throws: a refused allocation leaves the document as
// it was and a getter answers its default.
//
// Threads: Load, Save and the typed accessors from any thread, each under
// the document's lock; the element access one thread at a time, the only one
// using the document then.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/log/JovLog.h"
#include "common/xml/XmlDocFile.h"
#include "platform/com/Guid.h"
#include "platform/win/Records.h"

class CSettingDocument {
 public:
  // rootName names the root element and its namespace attribute
  // "xmlns:<rootName>", whose value is namespaceUrl.
  CSettingDocument(IJovLogWriter* log, const char* rootName, const char* namespaceUrl);

  // Reads path. A file that is missing, does not parse or has another root
  // (or no "setting") gives a new document; an existing one is first kept as
  // "<path>.bad" (or, when that is taken, "<path>.bad.1", ".bad.2", ...) so
  // that the save does not destroy it. A file that is there but cannot be
  // read, or a refused one that cannot be kept, also gives a new document,
  // and the file is never saved over. A file without the declaration is
  // taken and gains one.
  void Load(const std::wstring& path) noexcept;
  // Writes the document to the path of Load; E_ACCESSDENIED, without
  // writing, when Load left the file alone or the path is a symbolic link.
  [[nodiscard]] HRESULT Save() noexcept;
  const std::wstring& Path() const { return path_; }
  const CJovLog& Log() const { return log_; }

  // Whether the key is there, without creating it.
  bool HasKey(const char* section, const char* key) noexcept;
  INT ReadInt(const char* section, const char* key, INT defaultValue) noexcept;
  [[nodiscard]] HRESULT WriteInt(const char* section, const char* key, INT value) noexcept;
  // The key's text as wide text, created with defaultValue when missing;
  // nullopt when memory ran out.
  std::optional<std::wstring> ReadText(const char* section, const char* key, std::wstring_view defaultValue) noexcept;
  [[nodiscard]] HRESULT WriteText(const char* section, const char* key, std::wstring_view value) noexcept;
  // Created with defaultText; empty or malformed text reads as the zero GUID.
  GUID ReadGuid(const char* section, const char* key, std::string_view defaultText = "") noexcept;
  [[nodiscard]] HRESULT WriteGuid(const char* section, const char* key, const GUID& value) noexcept;
  // "left", "top", "right", "bottom" of section, each created with its value
  // in defaultValue.
  RECT ReadRect(const char* section, const RECT& defaultValue) noexcept;
  [[nodiscard]] HRESULT WriteRect(const char* section, const RECT& value) noexcept;

  // Element access for the accessors that handle lists. Throw std::bad_alloc.
  tinyxml2::XMLElement* Setting();
  tinyxml2::XMLElement* Section(const char* name);
  static tinyxml2::XMLElement* Child(tinyxml2::XMLElement* parent, const char* name);
  // The element's number, created with defaultValue when missing.
  static INT ChildInt(tinyxml2::XMLElement* parent, const char* name, INT defaultValue);
  static void SetChildInt(tinyxml2::XMLElement* parent, const char* name, INT value);
  static std::string ChildText(tinyxml2::XMLElement* parent, const char* name, std::string_view defaultValue);
  static void SetChildText(tinyxml2::XMLElement* parent, const char* name, std::string_view value);
  // An unsigned number, written as such, read back whole.
  static UINT ChildUnsigned(tinyxml2::XMLElement* parent, const char* name, UINT defaultValue);
  static INT ElementInt(const tinyxml2::XMLElement* element);

 private:
  template <typename Body>
  HRESULT Guarded(Body body) noexcept;
  [[nodiscard]] bool Accept();
  // False when a refused file is there and could not be moved aside.
  [[nodiscard]] bool KeepRefusedFile() const;
  void MakeNewDocument();

  CJovLog log_;
  const char* rootName_;
  const char* namespaceUrl_;
  XmlDocumentHolder document_;
  std::wstring path_;
  bool fileLeftAlone_ = false;
  std::mutex lock_;
};

// The text form of a GUID in settings: 36 lower-case characters, no braces.
std::string GuidToSettingText(const GUID& guid);
// Empty or malformed text gives the zero GUID.
GUID GuidFromSettingText(std::string_view text);
