/*
 * Turns the set of opened files into one project path, and writes or reads the XML at that path.
 * CreateProjectFileName hashes the opened paths into the name, and LoadProjectFile and
 * SaveProjectFile both start with it, so they meet at the same file. Saving builds the whole
 * document in memory, lets the in/out service and the marker manager add their parts, and writes
 * it last. Loading checks the root, then hands out channel maps, in/out ranges and markers in that
 * order, stopping when the ranges or markers fail.
 */
#include "JovFilePlayer/services/project/CProjectSerializeHelper.h"

#include <cstdio>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <system_error>

#include <tinyxml2.h>

#include "JovFilePlayer/services/fileutil/CHashSHA256.h"
#include "JovFilePlayer/services/fileutil/PlayerPaths.h"
#include "JovFilePlayer/services/fileutil/PrivateFolders.h"
#include "JovFilePlayer/services/project/ProjectChannelMaps.h"
#include "RovaReaderControls.h"
#include "common/files/BoundedFileName.h"
#include "common/xml/XmlDocFile.h"
#include "platform/text/Utf.h"

namespace {

constexpr char kRootName[] = "trimora6";
// Written on save and not compared on load, where the root's name alone decides.
constexpr char kNamespace[] = "http://localhost/trimora6/ProjectFile";
// No project of a real clip comes near this many movie files.
constexpr int kMaxMovieFiles = 4096;

// Lower-cases by Unicode's rules whatever locale the process runs in, so
// that a project is found again under any locale (and "Ü" folds as "u" does).
void LowerCase(std::wstring& text) {
  static const std::locale locale = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      // Without that locale the classic one still folds A to Z.
      return std::locale::classic();
    }
  }();
  std::use_facet<std::ctype<wchar_t>>(locale).tolower(text.data(), text.data() + text.size());
}

// Copies the path, so the result does not depend on how long the reader keeps its buffer. Null
// reader, failed call and null path all give the empty string, which saving and ApplyChannelMaps
// treat as a file to skip.
std::wstring ReaderPath(IRovaFileReader* reader) {
  const wchar_t* path = nullptr;
  if (!reader || FAILED(reader->GetPath(&path)) || !path) return {};
  return path;
}

// Index just after the last separator of either kind: 7 for "/clips/a.mov", 0 for a bare name.
std::size_t NamePartStart(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? 0 : separator + 1;
}

std::wstring HexOfFirstBytes(const std::vector<BYTE>& digest) {
  std::wstring text;
  wchar_t pair[3];
  // Eight bytes make the 16 digits of the file name. Leading zeros are kept (0x0A gives "0a"), so
  // every byte takes two digits.
  for (std::size_t i = 0; i < digest.size() && i < 8; ++i) {
    std::swprintf(pair, 3, L"%02x", static_cast<unsigned>(digest[i]));
    text += pair;
  }
  return text;
}

}  // namespace

CProjectSerializeHelper::CProjectSerializeHelper(IJovLogWriter* log, IJovProductPlayerSetting* product,
                                                 IJovPlayerSetting* settings, std::wstring contentPath,
                                                 std::shared_ptr<TimelineFileService> player,
                                                 std::shared_ptr<InOutManagerService> inOut, IJovMarkerManager* markers,
                                                 MountTable mounts)
    : log_(log),
      product_(product),
      settings_(settings),
      contentPath_(std::move(contentPath)),
      player_(std::move(player)),
      inOut_(std::move(inOut)),
      markers_(markers),
      mounts_(std::move(mounts)) {}

CProjectSerializeHelper::~CProjectSerializeHelper() = default;

// The content file stands alone when there is one; otherwise the order of track 0 counts. An empty
// result makes CreateProjectFileName fail.
std::vector<std::wstring> CProjectSerializeHelper::HashedPaths() {
  if (!contentPath_.empty()) return {contentPath_};
  std::vector<std::wstring> paths;
  if (!player_) return paths;
  for (INT file = 0; file < player_->GetFileCount(0); ++file)
    paths.push_back(ReaderPath(player_->GetFileReader(0, file).Get()));
  return paths;
}

HRESULT CProjectSerializeHelper::CreateProjectFileName(std::wstring& path) {
  const std::vector<std::wstring> paths = HashedPaths();
  if (paths.empty()) {
    log_.Warn(L"CreateProjectFileName() failed");
    return E_FAIL;
  }
  std::wstring text;
  // A path without a canonical form counts as it was opened. The "|" after each path keeps the
  // boundaries in the hash: "a", "bc" gives "a|bc|", but "ab", "c" gives "ab|c|".
  for (const std::wstring& opened : paths) {
    std::wstring canonical;
    text += (GetCanonicalPath(opened, canonical, mounts_) ? canonical : opened) + L"|";
  }
  LowerCase(text);
  // File names rest on these exact bytes: another folding, separator or encoding would give other
  // names, and projects already saved would not be found.
  const std::vector<std::uint8_t> bytes = platform::WideToUtf16LeBytes(text);
  CHashSHA256 hash(log_.Get());
  hash.HashData(bytes.data(), static_cast<ULONG>(bytes.size()));
  const std::wstring& first = paths.front();
  const std::wstring suffix = L"." + HexOfFirstBytes(hash.GetDigest()) + L".hd6p";
  const std::wstring name = BoundedStem(first.substr(NamePartStart(first)), suffix) + suffix;

  std::wstring folder;
  if (settings_ && settings_->GetProjectFileDestType() != 0) {
    folder = first.substr(0, NamePartStart(first));
    // Drops the separator that is added back below: "/clips/a.mov" gives "/clips/", then "/clips".
    if (!folder.empty()) folder.pop_back();
  } else {
    const wchar_t* data = product_ ? product_->GetDataFolder() : nullptr;
    folder = std::wstring(data ? data : L"") + L"/Projects";
    // Runs on loading too, since both directions build the name here. A failure is only logged and
    // the path is still returned.
    if (const int error = CreatePrivateFolderChain(folder))
      log_.Warn(L"SHCreateDirectoryEx failed : %d (%s)", error, folder.c_str());
  }
  path = folder + L"/" + name;
  return S_OK;
}

HRESULT CProjectSerializeHelper::LoadProjectFile() {
  log_.Info(L"CProjectSerializeHelper::LoadProjectFile()");
  std::wstring path;
  HRESULT hr = CreateProjectFileName(path);
  if (FAILED(hr)) {
    log_.Error(L"CreateProjectFilePath() failed");
    return hr;
  }
  log_.Info(L"Project file path : %s", path.c_str());
  std::error_code error;
  // The error_code overload keeps a failing file system query from throwing.
  if (!std::filesystem::exists(std::filesystem::path(platform::WideToUtf8(path)), error)) return S_OK;
  hr = LoadProjectXmlFile(path);
  if (FAILED(hr)) log_.Error(L"CProjectSerializeHelper::LoadProjectFile() failed");
  return hr;
}

HRESULT CProjectSerializeHelper::SaveProjectFile() {
  log_.Info(L"CProjectSerializeHelper::SaveProjectFile()");
  std::wstring path;
  HRESULT hr = CreateProjectFileName(path);
  if (FAILED(hr)) {
    log_.Error(L"CreateProjectFilePath() failed");
    return hr;
  }
  log_.Info(L"Project file path : %s", path.c_str());
  hr = SaveProjectXmlFile(path);
  if (FAILED(hr)) log_.Error(L"CProjectSerializeHelper::SaveProjectFile() failed");
  return hr;
}

HRESULT CProjectSerializeHelper::SaveProjectXmlFile(const std::wstring& path) {
  log_.Info(L"CProjectSerializeHelper::SaveProjectXmlFile(%s)", path.c_str());
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  // LoadProjectXmlFile expects the root as the second node, so this declaration has to come first.
  document->InsertEndChild(document->NewDeclaration(R"(xml version="1.0" encoding="UTF-8")"));
  tinyxml2::XMLElement* root = document->NewElement(kRootName);
  root->SetAttribute("xmlns:trimora6", kNamespace);
  root->SetAttribute("version", "1.00");
  document->InsertEndChild(root);
  if (!contentPath_.empty())
    root->InsertNewChildElement("hdxFile")->SetText(platform::WideToUtf8(contentPath_).c_str());

  const INT files = player_ ? player_->GetFileCount(0) : 0;
  // Nothing has reached the disk yet, so failing here or in the steps below leaves an existing
  // project file as it was.
  if (files <= 0) return E_FAIL;
  tinyxml2::XMLElement* list = root->InsertNewChildElement("movieFileList");
  for (INT file = 0; file < files; ++file) {
    const platform::ComPtr<IRovaFileReader> reader = player_->GetFileReader(0, file);
    const std::wstring filePath = ReaderPath(reader.Get());
    if (filePath.empty()) {
      log_.Warn(L"FileReader %d has no file path", file);
      continue;
    }
    tinyxml2::XMLElement* movie = list->InsertNewChildElement("movieFile");
    movie->SetText(platform::WideToUtf8(filePath).c_str());
    AUDIO_CHANNEL_MAP map{};
    const auto channelMap = platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get());
    // A map in mode 0 leaves no attribute, and loading then leaves that file's map alone.
    if (channelMap && SUCCEEDED(channelMap->GetChannelMap(&map)) && map.mode != 0)
      movie->SetAttribute("audioChannelMapping", platform::WideToUtf8(ChannelMapText(map)).c_str());
  }
  HRESULT hr = inOut_ ? inOut_->SaveXml(*document, root) : S_OK;
  if (FAILED(hr)) return hr;
  hr = markers_ ? markers_->SaveUserMarkerXml(document, root) : S_OK;
  if (FAILED(hr)) return hr;
  return XmlDocSaveToFile(log_.Get(), document, path);
}

void CProjectSerializeHelper::ApplyChannelMaps(const tinyxml2::XMLElement* movieFileList) {
  struct OpenFile {
    std::wstring path;
    platform::ComPtr<IRovaFileReader> reader;
  };
  // Holds a reference to each reader while the maps are applied. All tracks are searched here,
  // although saving lists track 0 only.
  std::vector<OpenFile> open;
  for (INT track = 0; player_ && track < player_->GetTrackCount(); ++track) {
    for (INT file = 0; file < player_->GetFileCount(track); ++file) {
      platform::ComPtr<IRovaFileReader> reader = player_->GetFileReader(track, file);
      std::wstring path = ReaderPath(reader.Get());
      if (!path.empty()) open.push_back({std::move(path), std::move(reader)});
    }
  }
  int seen = 0;
  for (const tinyxml2::XMLElement* movie = movieFileList->FirstChildElement("movieFile");
       movie && seen < kMaxMovieFiles; movie = movie->NextSiblingElement("movieFile"), ++seen) {
    const char* mapping = movie->Attribute("audioChannelMapping");
    if (!mapping) continue;
    const std::wstring path = platform::Utf8ToWide(movie->GetText() ? movie->GetText() : "");
    platform::ComPtr<IRovaFileReaderAudioChannelMap> channelMap;
    AUDIO_CHANNEL_MAP current{};
    for (const OpenFile& file : open) {
      // Paths are compared exactly as saved, without the folding or canonical form used for the
      // hash. An element without text matches nothing, as open holds no empty path.
      if (file.path != path) continue;
      channelMap = platform::QueryAs<IRovaFileReaderAudioChannelMap>(file.reader.Get());
      if (channelMap && SUCCEEDED(channelMap->GetChannelMap(&current))) break;
      // A reader whose map cannot be read must not stay selected; the search goes on to the next
      // one with the same path. The first readable one gets the map.
      channelMap = nullptr;
    }
    AUDIO_CHANNEL_MAP parsed{};
    // A file that is not open shares the outcome of a missing source channel, so both end in the
    // warning below, while malformed text is passed over silently.
    const ChannelMapParse outcome =
        channelMap ? ParseChannelMapText(current, mapping, parsed) : ChannelMapParse::UnknownSource;
    if (outcome == ChannelMapParse::Applied)
      // Fails only for a null map.
      (void)channelMap->SetChannelMap(&parsed);
    else if (outcome == ChannelMapParse::UnknownSource)
      log_.Warn(L"Failed to get audio channel map for file : %s", path.c_str());
  }
}

HRESULT CProjectSerializeHelper::LoadProjectXmlFile(const std::wstring& path) {
  log_.Info(L"CProjectSerializeHelper::LoadProjectXmlFile(%s)", path.c_str());
  XmlDocumentHolder document;
  HRESULT hr = XmlDocLoadFromFile(log_.Get(), document, path);
  if (FAILED(hr)) return hr;
  // The root follows the declaration; a file without one is refused.
  tinyxml2::XMLNode* first = document->FirstChild();
  // A comment between the declaration and the root would land here and make the load fail.
  tinyxml2::XMLNode* second = first ? first->NextSibling() : nullptr;
  tinyxml2::XMLElement* root = second ? second->ToElement() : nullptr;
  if (!root || std::string_view(root->Name()) != kRootName) return E_FAIL;
  if (const tinyxml2::XMLElement* list = root->FirstChildElement("movieFileList")) ApplyChannelMaps(list);
  hr = inOut_ ? inOut_->LoadXml(*document, root) : S_OK;
  if (FAILED(hr)) return hr;
  hr = markers_ ? markers_->LoadUserMarkerXml(document, root) : S_OK;
  if (FAILED(hr)) return hr;
  return S_OK;
}
