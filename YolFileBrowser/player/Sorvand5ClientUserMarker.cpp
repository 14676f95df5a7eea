/*
 * Copies a clip's user chapters to an XML marker file and back. Downloading collects the chapters
 * as TRACK_CHAPTER values, groups them by track and saves a marker element for each; uploading
 * loads the file, clears the clip's chapters and adds them again from the elements. Both
 * directions prefer the second chapter interface, which also carries the 27 MHz time and the
 * comment, and otherwise use the first. Line ends in comments are \n in the file and \r\n in the
 * clip.
 */
#include "YolFileBrowser/player/Sorvand5ClientUserMarker.h"

#include <map>
#include <vector>

#include "YolFileBrowser/player/Sorvand5ClientXml.h"
#include "common/log/JovLog.h"
#include "common/xml/XmlText.h"
#include "platform/com/ComPtr.h"

namespace {

// Stands for a missing 27 MHz time: such a marker is written without that element, and a marker
// read without it hands -1 to Add. A time of 0 is a real value and is written.
constexpr LONGLONG kNoTime = -1;
constexpr size_t kMaxTextLength = 2047;
constexpr LONGLONG kMarkerTypeUser = 2;

// The starting values count when a source leaves a field out: the first interface fills in neither
// time27MHz nor comment, and a marker element may lack any child.
struct TRACK_CHAPTER {
  LONG milliseconds = -1;
  LONGLONG time27MHz = kNoTime;
  std::wstring stillPath;
  std::wstring comment;
};

std::wstring TextOrEmpty(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

// The search goes on behind the inserted text. With from "\n" and to "\r\n", "a\nb" becomes
// "a\r\nb" and the search resumes at b; resuming at the old place would find the new \n again and
// never end. from must not be empty.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void AppendMarker(tinyxml2::XMLElement* list, LONG track, const TRACK_CHAPTER& chapter) {
  tinyxml2::XMLElement* marker = list->InsertNewChildElement("marker");
  if (!chapter.stillPath.empty()) AppendTextElement(marker, "filePath", WideToUtf8(chapter.stillPath.c_str()));
  if (!chapter.comment.empty())
    AppendTextElement(marker, "comment", ReplaceAll(WideToUtf8(chapter.comment.c_str()), "\r\n", "\n"));
  AppendIntElement(marker, "trackNo", track);
  AppendIntElement(marker, "markerMilliSec", chapter.milliseconds);
  if (chapter.time27MHz != kNoTime) AppendIntElement(marker, "marker27MHzFromRecordStart", chapter.time27MHz);
  AppendIntElement(marker, "markerType", kMarkerTypeUser);
}

// Undoes TextOrEmpty for Add, so that an absent path or comment goes back as null. The pointer
// lies inside text and holds just as long as text is unchanged.
LPCWSTR NullWhenEmpty(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

namespace Sorvand5ClientUserMarker {

HRESULT DownloadUserMarker(IJovLogWriter* log, IYolClipInfo* clip, const std::wstring& path) {
  CJovLog(log).Info(L"Sorvand5ClientUserMarker::DownloadUserMarker(%s)", path.c_str());
  tinyxml2::XMLElement* root = nullptr;
  const XmlDocumentHolder document = NewSorvand5ClientDocument("/sov5client/MarkerInfo", &root);
  tinyxml2::XMLElement* markerList = root->InsertNewChildElement("markerList");

  platform::ComPtr<IYolClipUserMovieChapterInfo> chapters;
  if (!clip) return E_POINTER;
  if (const HRESULT hr = clip->QueryInterface(platform::IidOf<IYolClipUserMovieChapterInfo>(),
                                              reinterpret_cast<void**>(chapters.ReleaseAndGetAddressOf()));
      FAILED(hr))
    return hr;
  const auto chapters2 = platform::QueryAs<IYolClipUserMovieChapterInfo2>(chapters.Get());

  // The map orders the tracks by number and each vector keeps the clip's order: chapters on tracks
  // 2, 1, 2 are written as track 1, then the two of track 2 in turn.
  std::map<LONG, std::vector<TRACK_CHAPTER>> tracks;
  const ULONG count = chapters->GetCount();
  for (ULONG index = 0; index < count; ++index) {
    LPCWSTR stillPath = nullptr;
    LPCWSTR comment = nullptr;
    LONG track = 0;
    TRACK_CHAPTER chapter;
    const HRESULT hr =
        chapters2 ? chapters2->Get(index, &stillPath, &track, &chapter.milliseconds, &chapter.time27MHz, &comment)
                  : chapters->Get(index, &stillPath, &track, &chapter.milliseconds);
    if (FAILED(hr)) continue;
    chapter.stillPath = TextOrEmpty(stillPath);
    chapter.comment = TextOrEmpty(comment);
    tracks[track].push_back(std::move(chapter));
  }
  for (const auto& [track, list] : tracks)
    for (const TRACK_CHAPTER& chapter : list) AppendMarker(markerList, track, chapter);
  return XmlDocSaveToFile(log, document, path);
}

HRESULT UploadUserMarker(IJovLogWriter* log, IYolClipInfo* clip, const std::wstring& path) {
  CJovLog(log).Info(L"Sorvand5ClientUserMarker::UploadUserMarker(%s)", path.c_str());
  XmlDocumentHolder document;
  if (const HRESULT hr = XmlDocLoadFromFile(log, document, path); FAILED(hr)) return hr;
  const tinyxml2::XMLElement* root = Sorvand5ClientRoot(*document);
  if (!root) return E_FAIL;

  platform::ComPtr<IYolClipUserMovieChapterInfo> chapters;
  if (!clip) return E_POINTER;
  if (const HRESULT hr = clip->QueryInterface(platform::IidOf<IYolClipUserMovieChapterInfo>(),
                                              reinterpret_cast<void**>(chapters.ReleaseAndGetAddressOf()));
      FAILED(hr))
    return hr;
  // Clearing waits until the file is loaded, its root checked and the chapter interface found, so
  // a file that fails these steps does not cost the clip its markers.
  if (const HRESULT hr = chapters->Clear(); FAILED(hr)) return hr;
  const auto chapters2 = platform::QueryAs<IYolClipUserMovieChapterInfo2>(chapters.Get());

  const tinyxml2::XMLElement* markerList = root->FirstChildElement("markerList");
  if (!markerList) return S_OK;
  for (const tinyxml2::XMLElement* marker = markerList->FirstChildElement("marker"); marker;
       marker = marker->NextSiblingElement()) {
    LONG track = 0;
    TRACK_CHAPTER chapter;
    // Children may come in any order; unknown ones, markerType among them, are passed over, and of
    // a repeated child the last one counts.
    for (const tinyxml2::XMLElement* child = marker->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (ElementNameIs(child, "filePath")) {
        chapter.stillPath = ElementWideText(child, kMaxTextLength);
      } else if (ElementNameIs(child, "comment")) {
        const std::string text = ReplaceAll(child->GetText() ? child->GetText() : "", "\n", "\r\n");
        chapter.comment = Utf8StringToWide(text);
        if (chapter.comment.size() > kMaxTextLength) chapter.comment.resize(kMaxTextLength);
      } else if (ElementNameIs(child, "trackNo")) {
        track = ElementInt(child);
      } else if (ElementNameIs(child, "markerMilliSec")) {
        chapter.milliseconds = ElementInt(child);
      } else if (ElementNameIs(child, "marker27MHzFromRecordStart")) {
        chapter.time27MHz = ElementInt64(child);
      }
    }
    const HRESULT added = chapters2 ? chapters2->Add(NullWhenEmpty(chapter.stillPath), track, chapter.milliseconds,
                                                     chapter.time27MHz, NullWhenEmpty(chapter.comment))
                                    : chapters->Add(NullWhenEmpty(chapter.stillPath), track, chapter.milliseconds);
    if (FAILED(added)) return added;
  }
  return S_OK;
}

}  // namespace Sorvand5ClientUserMarker
