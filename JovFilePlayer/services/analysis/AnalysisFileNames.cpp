/*
 * Finds the analysis result files in a movie's folder and decides which movie each one belongs to,
 * working on names alone and opening no file. FindAnalysisFiles filters a folder's listing by
 * extension and ending, and MatchAnalysisFile then tests one of the names it gave against one
 * movie name. The other functions build paths and cut the tag out of a name. Nothing is kept
 * between calls.
 */
#include "JovFilePlayer/services/analysis/AnalysisFileNames.h"

#include <algorithm>
#include <cwctype>

#include "common/files/FileAccess.h"
#include "common/log/JovLog.h"
#include "platform/text/Format.h"

namespace {

constexpr std::wstring_view kResultExtension = L".tbtag";
constexpr const wchar_t* kCommentTag = L"browsercomment";

bool EndsWithIgnoringCase(std::wstring_view text, std::wstring_view end) {
  return text.size() >= end.size() && EqualsIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The name the comment file of any movie ends with.
std::wstring CommentFileEnding() { return platform::FormatWide(L"%s.tbtag", kCommentTag); }

}  // namespace

// The std::equal form with both end iterators also compares the lengths, so a name never equals a
// longer one it begins. Letters are folded one wchar_t at a time.
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t left, wchar_t right) {
    return std::towlower(static_cast<wint_t>(left)) == std::towlower(static_cast<wint_t>(right));
  });
}

std::wstring JoinAnalysisPath(const std::wstring& folder, const std::wstring& name) {
  // An empty folder gives the bare name, since "/name" would point to the root.
  if (folder.empty() || folder.back() == L'/') return folder + name;
  return folder + L"/" + name;
}

// "clip.mp4.golf.tbtag" is cut to "clip.mp4.golf" and gives "golf".
std::wstring AnalysisTagOf(const std::wstring& resultFileName) {
  std::wstring stem = resultFileName.substr(0, resultFileName.rfind(L'.'));
  const std::size_t dot = stem.rfind(L'.');
  return dot == std::wstring::npos ? stem : stem.substr(dot + 1);
}

std::wstring MakeAnalysisCommentFilePath(const std::wstring& moviePath) {
  return platform::FormatWide(L"%s.%s.%s", moviePath.c_str(), kCommentTag, L"tbtag");
}

// Names are appended and fileNames is not cleared first; after E_ABORT it still holds those found
// before the stop.
HRESULT FindAnalysisFiles(IJovLogWriter* log, platform::Event* stop, const std::wstring& folder,
                          std::vector<std::wstring>& fileNames) {
  const CJovLog logger(log);
  logger.Info(L"find analysis file from %s", folder.c_str());
  std::vector<FolderEntryFacts> entries;
  ListFolder(folder, entries);
  // Listing order is the file system's: by name, the order is the same everywhere.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  const std::wstring commentEnding = CommentFileEnding();
  for (const FolderEntryFacts& entry : entries) {
    // A wait of 0 only polls the event, once per entry.
    if (stop && stop->Wait(0) == WAIT_OBJECT_0) {
      logger.Info(L"cancelled by user");
      return E_ABORT;
    }
    if (entry.facts.folder || !EndsWithIgnoringCase(entry.name, kResultExtension)) continue;
    logger.Info(L"found analysis file : %s", entry.name.c_str());
    if (EndsWithIgnoringCase(entry.name, commentEnding)) {
      logger.Info(L"tbtag file ignored (browser own file): %s", entry.name.c_str());
      continue;
    }
    fileNames.push_back(entry.name);
  }
  return S_OK;
}

// Checks neither the extension nor the browsercomment ending, so it relies on names that
// FindAnalysisFiles has filtered.
bool MatchAnalysisFile(IJovLogWriter* log, const std::wstring& movieFileName, const std::wstring& resultFileName) {
  const std::wstring shortened = resultFileName.substr(0, resultFileName.rfind(L'.'));
  const std::wstring prefix = movieFileName + L".";
  if (shortened.size() < prefix.size() ||
      !EqualsIgnoringCase(std::wstring_view(shortened).substr(0, prefix.size()), prefix))
    return false;
  const std::wstring_view rest = std::wstring_view(shortened).substr(prefix.size());
  const CJovLog logger(log);
  // For "a.mp4", "a.mp4.golf.tbtag" leaves "golf" and matches, while "a.mp4.b.golf.tbtag" leaves
  // "b.golf" and is rejected: it belongs to a movie named "a.mp4.b".
  if (rest.empty() || rest.find(L'.') != std::wstring_view::npos) {
    logger.Info(L"tbtag file rejected (partial match): %s -> %s", resultFileName.c_str(), movieFileName.c_str());
    return false;
  }
  logger.Info(L"tbtag file matched: %s -> %s", resultFileName.c_str(), movieFileName.c_str());
  return true;
}
