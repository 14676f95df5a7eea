/*
 * Loads a settings file into a tinyxml2 document, serves typed reads and writes from memory, and
 * writes the file back only in Save. The typed accessors run their work through Guarded, which
 * takes the lock and turns exceptions into results, and reach elements through Section and the
 * Child helpers, which take no lock. Load also decides whether the file may be written again and
 * records it in fileLeftAlone_, which Save obeys. Load has to come first: without a document,
 * reads give their fallback and writes fail.
 */
#include "common/xml/CSettingDocument.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <new>

#include "common/files/RefusedFile.h"
#include "common/xml/XmlText.h"

using tinyxml2::XMLElement;

namespace {

constexpr const char* kSetting = "setting";

}  // namespace

// The typed accessors, each under the document's lock.
template <typename Body>
HRESULT CSettingDocument::Guarded(Body body) noexcept {
  // lock_ is a plain std::mutex, so body must not call Load, Save or another typed accessor, which
  // would lock it again on the same thread. The element helpers can be used here because they do
  // not lock.
  try {
    const std::lock_guard hold(lock_);
    body();
    return S_OK;
  } catch (const std::bad_alloc&) {
    // Setting throws bad_alloc when there is no document, so that case ends here too.
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

std::string GuidToSettingText(const GUID& guid) {
  // GuidToUtf8 gives the braced form; starting at 1 drops the opening brace and the length of 36
  // leaves out the closing one.
  std::string text = platform::GuidToUtf8(guid).substr(1, 36);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

GUID GuidFromSettingText(std::string_view text) { return platform::ParseGuid(text).value_or(GUID_NULL); }

// Both strings are kept as pointers, not copied, so they must outlive this object, as literals do.
CSettingDocument::CSettingDocument(IJovLogWriter* log, const char* rootName, const char* namespaceUrl)
    : log_(log), rootName_(rootName), namespaceUrl_(namespaceUrl) {}

void CSettingDocument::Load(const std::wstring& path) noexcept {
  try {
    const std::lock_guard hold(lock_);
    path_ = path;
    log_.Info(L"load setting : %s", path_.c_str());
    fileLeftAlone_ = false;
    const HRESULT loaded = XmlDocLoadFromFile(log_.Get(), document_, path_);
    if (SUCCEEDED(loaded) && Accept()) return;
    // E_FAIL tells a missing or damaged file, any other failure one that is there but could not be
    // read and must not be overwritten. A file that parsed but failed Accept has a success code
    // and so goes to KeepRefusedFile as well.
    if (loaded != E_FAIL && FAILED(loaded)) {
      log_.Error(L"setting file cannot be read, defaults are used and the file is not saved : %s", path_.c_str());
      fileLeftAlone_ = true;
    } else if (!KeepRefusedFile()) {
      fileLeftAlone_ = true;
    }
    MakeNewDocument();
  } catch (...) {
    // Without memory for a document, the getters answer their defaults and
    // the save writes nothing.
    document_.reset();
  }
}

bool CSettingDocument::Accept() {
  // Setting follows root and "setting" without checking them, so both must be proved here before
  // the document is used.
  const XMLElement* root = document_->RootElement();
  if (!root || std::string_view(root->Name()) != rootName_ || !root->FirstChildElement(kSetting)) return false;
  if (!document_->FirstChild()->ToDeclaration()) document_->InsertFirstChild(document_->NewDeclaration());
  return true;
}

bool CSettingDocument::KeepRefusedFile() const {
  std::wstring kept;
  if (!MoveRefusedFileAside(path_, kept)) {
    log_.Error(L"setting file not accepted and cannot be kept, it is not saved : %s", path_.c_str());
    return false;
  }
  // An empty name after success means that nothing was moved, as when the file was missing.
  if (!kept.empty()) log_.Warn(L"setting file not accepted, kept as : %s", kept.c_str());
  return true;
}

void CSettingDocument::MakeNewDocument() {
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  XMLElement* root = document->NewElement(rootName_);
  root->SetAttribute((std::string("xmlns:") + rootName_).c_str(), namespaceUrl_);
  root->SetAttribute("version", "1.00");
  document->InsertEndChild(root);
  root->InsertNewChildElement(kSetting);
  // Assigned last, so that document_ never holds a half-built tree.
  document_ = std::move(document);
}

HRESULT CSettingDocument::Save() noexcept {
  // Two results are kept apart: hr tells whether the body ran to its end, saved what the body
  // decided. A failure of hr wins.
  HRESULT saved = E_FAIL;
  const HRESULT hr = Guarded([&] {
    log_.Info(L"save setting : %s", path_.c_str());
    if (fileLeftAlone_) {
      log_.Error(L"setting file not saved, it was not read : %s", path_.c_str());
      saved = E_ACCESSDENIED;
      return;
    }
    // No document here means that Load ran out of memory or was not called.
    saved = document_ ? XmlDocSaveToFile(log_.Get(), document_, path_) : E_OUTOFMEMORY;
  });
  return FAILED(hr) ? hr : saved;
}

XMLElement* CSettingDocument::Setting() {
  if (!document_) throw std::bad_alloc();
  XMLElement* setting = document_->RootElement()->FirstChildElement(kSetting);
  return setting;
}

XMLElement* CSettingDocument::Section(const char* name) { return Child(Setting(), name); }

XMLElement* CSettingDocument::Child(XMLElement* parent, const char* name) {
  if (XMLElement* child = parent->FirstChildElement(name)) return child;
  return parent->InsertNewChildElement(name);
}

namespace {

// The leading decimal integer of the element's text (blanks and a sign may
// come first), 0 when there is none.
long long ElementNumber(const XMLElement* element) {
  // GetText gives null for an element without text, which then counts as 0.
  const char* text = element ? element->GetText() : nullptr;
  return text ? std::strtoll(text, nullptr, 10) : 0;
}

}  // namespace

INT CSettingDocument::ElementInt(const XMLElement* element) {
  const long long value = ElementNumber(element);
  // A number out of range is clamped, not wrapped: "3000000000" reads as 2147483647. strtoll
  // itself stops at the limits of long long, so longer digit strings end at the same value.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<INT>(value);
}

INT CSettingDocument::ChildInt(XMLElement* parent, const char* name, INT defaultValue) {
  XMLElement* element = parent->FirstChildElement(name);
  if (!element) {
    element = parent->InsertNewChildElement(name);
    // The new element is read back below like one from the file, so both cases take the same path.
    element->SetText(std::to_string(defaultValue).c_str());
  }
  return ElementInt(element);
}

UINT CSettingDocument::ChildUnsigned(XMLElement* parent, const char* name, UINT defaultValue) {
  XMLElement* element = parent->FirstChildElement(name);
  if (!element) {
    element = parent->InsertNewChildElement(name);
    element->SetText(std::to_string(defaultValue).c_str());
  }
  // Does not go through ElementInt, whose clamp would turn 4294967295 into 2147483647. The cast
  // keeps the low 32 bits, so "-1" reads as 4294967295.
  return static_cast<UINT>(ElementNumber(element));
}

void CSettingDocument::SetChildInt(XMLElement* parent, const char* name, INT value) {
  Child(parent, name)->SetText(std::to_string(value).c_str());
}

std::string CSettingDocument::ChildText(XMLElement* parent, const char* name, std::string_view defaultValue) {
  XMLElement* element = parent->FirstChildElement(name);
  if (!element) {
    element = parent->InsertNewChildElement(name);
    // SetText needs a terminated string, which a string_view does not promise; hence the copy.
    element->SetText(std::string(defaultValue).c_str());
  }
  const char* text = element->GetText();
  // An element saved with empty text has no text node after the next load, so null has to read as
  // empty.
  return text ? text : "";
}

void CSettingDocument::SetChildText(XMLElement* parent, const char* name, std::string_view value) {
  Child(parent, name)->SetText(std::string(value).c_str());
}

bool CSettingDocument::HasKey(const char* section, const char* key) noexcept {
  bool found = false;
  // The key is not created, but Section adds a missing section. A failure answers false, the same
  // as an absent key.
  Guarded([&] { found = Section(section)->FirstChildElement(key) != nullptr; });
  return found;
}

INT CSettingDocument::ReadInt(const char* section, const char* key, INT defaultValue) noexcept {
  // Set beforehand because the result of Guarded is dropped: if the body throws, the assignment
  // does not happen and the default stands.
  INT value = defaultValue;
  Guarded([&] { value = ChildInt(Section(section), key, defaultValue); });
  return value;
}

HRESULT CSettingDocument::WriteInt(const char* section, const char* key, INT value) noexcept {
  return Guarded([&] { SetChildInt(Section(section), key, value); });
}

std::optional<std::wstring> CSettingDocument::ReadText(const char* section, const char* key,
                                                       std::wstring_view defaultValue) noexcept {
  std::optional<std::wstring> value;
  Guarded([&] { value = Utf8StringToWide(ChildText(Section(section), key, platform::WideToUtf8(defaultValue))); });
  return value;
}

HRESULT CSettingDocument::WriteText(const char* section, const char* key, std::wstring_view value) noexcept {
  return Guarded([&] { SetChildText(Section(section), key, platform::WideToUtf8(value)); });
}

GUID CSettingDocument::ReadGuid(const char* section, const char* key, std::string_view defaultText) noexcept {
  GUID value = GUID_NULL;
  Guarded([&] { value = GuidFromSettingText(ChildText(Section(section), key, defaultText)); });
  return value;
}

HRESULT CSettingDocument::WriteGuid(const char* section, const char* key, const GUID& value) noexcept {
  return Guarded([&] { SetChildText(Section(section), key, GuidToSettingText(value)); });
}

RECT CSettingDocument::ReadRect(const char* section, const RECT& defaultValue) noexcept {
  RECT value = defaultValue;
  Guarded([&] {
    XMLElement* element = Section(section);
    // The braces evaluate from left to right, so missing edges are appended in this order. value
    // changes only after all four are read; a failure part way gives the whole default, not a mix.
    value = RECT{ChildInt(element, "left", defaultValue.left), ChildInt(element, "top", defaultValue.top),
                 ChildInt(element, "right", defaultValue.right), ChildInt(element, "bottom", defaultValue.bottom)};
  });
  return value;
}

HRESULT CSettingDocument::WriteRect(const char* section, const RECT& value) noexcept {
  // One lock spans the four edges, so a ReadRect or Save on another thread cannot see a rectangle
  // with only some of them changed.
  return Guarded([&] {
    XMLElement* element = Section(section);
    SetChildInt(element, "left", value.left);
    SetChildInt(element, "top", value.top);
    SetChildInt(element, "right", value.right);
    SetChildInt(element, "bottom", value.bottom);
  });
}
