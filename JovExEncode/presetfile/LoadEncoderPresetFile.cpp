#include "JovExEncode/presetfile/LoadEncoderPresetFile.h"

#include <optional>
#include <string>
#include <system_error>

#include "JovExEncode/presetfile/PresetFormats.h"
#include "JovExEncode/presetfile/PresetReader.h"
#include "common/xml/XmlDocFile.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

namespace {

// A preset file is a few kilobytes. The parser's memory grows with the
// document's elements, so a larger file is refused before it is read, and a
// document of more elements than any preset needs before it is walked.
constexpr std::uintmax_t kMostFileBytes = 1024 * 1024;
constexpr int kMostElements = 4096;

constexpr std::size_t kGuidTextLength = 36;

HRESULT Invalid(ITeskLogger& log, const wchar_t* what) {
  log.ErrorLog(L"encoder format invalid : %s", what);
  return E_FAIL;
}

bool HasMoreElements(const tinyxml2::XMLNode& document, int most) {
  int count = 0;
  // Depth first without recursion: up to the first child, else the next
  // sibling of the nearest ancestor that has one.
  const tinyxml2::XMLNode* node = document.FirstChild();
  while (node) {
    if (node->ToElement() && ++count > most) return true;
    if (node->FirstChild()) {
      node = node->FirstChild();
      continue;
    }
    while (node && !node->NextSibling()) node = node->Parent();
    if (node) node = node->NextSibling();
  }
  return false;
}

[[nodiscard]] HRESULT LoadDocument(ITeskLogger& log, std::wstring_view path, XmlDocumentHolder& document) {
  const std::filesystem::path file = platform::PathFromWide(path);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    const std::wstring text(path);
    log.ErrorLog(L"setting file not exists : %s", text.c_str());
    return E_FAIL;
  }
  if (std::filesystem::is_regular_file(file, error)) {
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > kMostFileBytes) {
      log.ErrorLog(L"encoder setting file load failed. err : %d, larger than %d bytes",
                   static_cast<int>(tinyxml2::XML_ERROR_FILE_READ_ERROR), static_cast<int>(kMostFileBytes));
      return E_FAIL;
    }
  }
  const HRESULT hr = XmlDocLoadFromFile(nullptr, document, path);
  if (FAILED(hr)) {
    // The parser's own number for a document it refused; for a file that
    // could not be read, the number the parser gives such files.
    int number = document ? static_cast<int>(document->ErrorID()) : 0;
    if (number == tinyxml2::XML_SUCCESS)
      number = hr == E_FAIL ? tinyxml2::XML_ERROR_FILE_READ_ERROR : tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    log.ErrorLog(L"encoder setting file load failed. err : %d", number);
    return E_FAIL;
  }
  if (HasMoreElements(*document, kMostElements)) {
    log.ErrorLog(L"encoder format invalid : more than %d elements", kMostElements);
    return E_FAIL;
  }
  return S_OK;
}

// The "encodePreset" element below the root "sov5client", which must follow
// the document's first node.
const tinyxml2::XMLElement* FindEncodePreset(ITeskLogger& log, const tinyxml2::XMLDocument& document) {
  const tinyxml2::XMLNode* first = document.FirstChild();
  if (!first) return Invalid(log, L"no first child"), nullptr;
  const tinyxml2::XMLNode* root = first->NextSibling();
  if (!root) return Invalid(log, L"root node not found"), nullptr;
  if (!root->ToElement() || std::string_view(root->Value()) != "sov5client") {
    log.ErrorLog(L"encoder format invalid : root node name is not %s", L"sov5client");
    return nullptr;
  }
  const auto* encodePreset = root->FirstChildElement("encodePreset");
  if (!encodePreset) return Invalid(log, L"no encode preset element"), nullptr;
  return encodePreset;
}

// The identifier in "guid" of the element kind ("container", "video" or
// "audio"): 36 characters, no braces.
std::optional<GUID> ReadIdentifier(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset, const char* kind) {
  const auto* element = encodePreset.FirstChildElement(kind);
  if (!element) {
    log.ErrorLog(L"encoder format invalid : no %S node", kind);
    return std::nullopt;
  }
  const auto* guid = element->FirstChildElement("guid");
  if (!guid) {
    log.ErrorLog(L"encoder format invalid : no %S guid", kind);
    return std::nullopt;
  }
  const char* text = guid->GetText();
  if (!text) {
    log.ErrorLog(L"encoder format invalid : no %S guid text", kind);
    return std::nullopt;
  }
  const std::wstring wide = platform::Utf8ToWide(text);
  log.InfoLog(L"%S guid : %s", kind, wide.c_str());
  const std::string_view view(text);
  std::optional<GUID> parsed = view.size() == kGuidTextLength ? platform::ParseGuid(view) : std::nullopt;
  if (!parsed) log.ErrorLog(L"%S guid parse error", kind);
  return parsed;
}

// The format the identifiers select: S_OK, E_NOTIMPL for an unreadable
// identifier, E_FAIL for a combination no format has.
[[nodiscard]] HRESULT DispatchFormat(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset,
                                     std::optional<presetfile::PresetFormat>& format) {
  const auto container = ReadIdentifier(log, encodePreset, "container");
  if (!container) return E_NOTIMPL;
  format = presetfile::FormatOfContainer(*container);
  if (!format && presetfile::NeedsStreamIdentifiers(*container)) {
    const auto video = ReadIdentifier(log, encodePreset, "video");
    if (!video) return E_NOTIMPL;
    const auto audio = ReadIdentifier(log, encodePreset, "audio");
    if (!audio) return E_NOTIMPL;
    format = presetfile::FormatOfStreams(*container, *video, *audio);
  }
  if (!format) {
    log.WarnLog(L"unknown format");
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT LoadEncoderPresetFile(ITeskLogger* logger, std::wstring_view path, ITeskDBEncoderSetting** out) {
  if (!logger || !out) return E_POINTER;
  ITeskLogger& log = *logger;
  XmlDocumentHolder document;
  if (const HRESULT hr = LoadDocument(log, path, document); FAILED(hr)) return hr;
  const auto* encodePreset = FindEncodePreset(log, *document);
  if (!encodePreset) return E_FAIL;
  std::optional<presetfile::PresetFormat> format;
  if (const HRESULT hr = DispatchFormat(log, *encodePreset, format); FAILED(hr)) return hr;
  return presetfile::ReadPreset(log, *encodePreset, *format, path, out);
}
