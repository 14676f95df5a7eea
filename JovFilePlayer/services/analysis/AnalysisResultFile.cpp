/*
 * Reads analysis result files into ANALYSIS_DATA and empties their findings on disk.
 * ParseAnalysisMarkFile loads the text, hands it to ParseAnalysisJson and adds what the file's
 * name and place tell. The Read helpers treat a missing key as empty or zero and throw on a wrong
 * type; ParseAnalysisJson turns the exception into E_FAIL, so none of these reach its caller.
 * DeleteAnalysisResults works on the JSON tree itself instead of ANALYSIS_DATA, which is how
 * members unknown to the reader survive the rewrite.
 */
#include "JovFilePlayer/services/analysis/AnalysisResultFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "JovFilePlayer/services/analysis/AnalysisFileNames.h"
#include "common/files/FileAccess.h"
#include "common/log/JovLog.h"
#include "common/log/UrlForLog.h"
#include "platform/text/Utf.h"

namespace {

using Json = nlohmann::json;

// A value of the wrong type, with the JSON reader's kind of message.
[[noreturn]] void WrongType(const char* key, const char* expected, const Json& value) {
  throw std::invalid_argument(std::string("type must be ") + expected + ", but is " + value.type_name() + " (" + key +
                              ")");
}

// A missing key gives an empty text, but a key that is present with null is a wrong type and
// throws.
std::wstring ReadText(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return {};
  if (!found->is_string()) WrongType(key, "string", *found);
  return platform::Utf8ToWide(found->get_ref<const std::string&>());
}

// The range is applied while the value is still a double, because casting one outside INT's range
// is undefined. NaN is handled first since clamp cannot order it. -2.7 gives -2 and 1e12 gives
// 2147483647.
INT Clamped(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<INT>(std::clamp(std::trunc(value), static_cast<double>(std::numeric_limits<INT>::min()),
                                     static_cast<double>(std::numeric_limits<INT>::max())));
}

// Numbers of any kind cut toward zero and held to 32 bits; a boolean is 0 or 1.
INT ReadInt(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return 0;
  // The parser stores whole numbers without a minus sign as unsigned and negative ones as signed,
  // so both need a case: 3000000000 arrives as unsigned and is held to 2147483647. The unsigned
  // case needs no lower bound.
  switch (found->type()) {
    case Json::value_t::number_integer:
      return static_cast<INT>(std::clamp<std::int64_t>(found->get<std::int64_t>(), std::numeric_limits<INT>::min(),
                                                       std::numeric_limits<INT>::max()));
    case Json::value_t::number_unsigned:
      return static_cast<INT>(std::min<std::uint64_t>(found->get<std::uint64_t>(),
                                                      static_cast<std::uint64_t>(std::numeric_limits<INT>::max())));
    case Json::value_t::number_float:
      return Clamped(found->get<double>());
    case Json::value_t::boolean:
      return found->get<bool>() ? 1 : 0;
    default:
      WrongType(key, "number", *found);
  }
}

double ReadDouble(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return 0;
  // JSON booleans do not count as numbers for is_number, so they are taken before that test.
  if (found->is_boolean()) return found->get<bool>() ? 1 : 0;
  if (!found->is_number()) WrongType(key, "number", *found);
  return found->get<double>();
}

// One bad element throws and thereby fails the whole file, not just this finding.
ANALYSIS_RESULT_PTR ReadResult(const Json& element) {
  if (!element.is_object()) WrongType("results", "object", element);
  auto result = std::make_shared<_ANALYSIS_RESULT>();
  result->eventFrame = ReadInt(element, "eventFrame");
  result->eventMsec = ReadInt(element, "eventMsec");
  result->comment = ReadText(element, "comment");
  result->confidence = ReadDouble(element, "confidence");
  result->durationFrame = ReadInt(element, "durationFrame");
  result->durationMsec = ReadInt(element, "durationMsec");
  return result;
}

}  // namespace

// On failure the results are emptied, but texts read before the error stay in data, so a caller
// should use data only after success.
HRESULT ParseAnalysisJson(IJovLogWriter* log, const std::string& text, ANALYSIS_DATA& data) {
  try {
    const Json root = Json::parse(text);
    if (!root.is_object()) WrongType("root", "object", root);
    data.analysisType = ReadText(root, "analysisType");
    data.videoPath = ReadText(root, "videoPath");
    data.displayName = ReadText(root, "displayName");
    data.description = ReadText(root, "description");
    // Cleared before the early return below, so that a document without findings does not leave
    // those of an earlier parse.
    data.results.clear();
    const auto results = root.find("results");
    if (results == root.end() || results->is_null()) return S_OK;
    if (!results->is_array() && !results->is_object()) WrongType("results", "array", *results);
    // An object's member values are the findings, as the elements of an array are.
    for (const Json& element : *results) data.results.push_back(ReadResult(element));
    return S_OK;
  } catch (const std::exception& error) {
    CJovLog(log).Error(L"json parse error : %S", error.what());
    data.results.clear();
    return E_FAIL;
  }
}

HRESULT ParseAnalysisMarkFile(IJovLogWriter* log, const std::wstring& fileName, const ANALYSIS_MOVIE_PATH_INFO& folder,
                              ANALYSIS_DATA_PTR& data) {
  const CJovLog logger(log);
  logger.Info(L"parse analysis mark file : %s", fileName.c_str());
  const std::wstring path = JoinAnalysisPath(folder.folderPath, fileName);
  std::string text;
  if (ReadWholeFile(path, text, kAnalysisFileLimit) != 0) {
    logger.Error(L"failed to open analysis mark file : %s", PathForLog(path.c_str()).c_str());
    return E_FAIL;
  }
  // Parsing goes into a fresh object that is handed over only at the end; on every failure the
  // caller's data stays as it was.
  auto parsed = std::make_shared<ANALYSIS_DATA>();
  if (const HRESULT hr = ParseAnalysisJson(log, text, *parsed); FAILED(hr)) {
    logger.Error(L"failed to parse analysis mark file : %s", PathForLog(path.c_str()).c_str());
    return hr;
  }
  parsed->filePath = path;
  // The tag comes from the file's name and not from its content. It must be set before the next
  // line, which falls back on it for the display name.
  parsed->tag = AnalysisTagOf(fileName);
  if (parsed->displayName.empty()) parsed->displayName = parsed->tag;
  data = std::move(parsed);
  return S_OK;
}

HRESULT DeleteAnalysisResults(IJovLogWriter* log, const std::wstring& path) {
  const CJovLog logger(log);
  logger.Info(L"deleting analysis result : %s", PathForLog(path.c_str()).c_str());
  std::string text;
  if (ReadWholeFile(path, text, kAnalysisFileLimit) != 0) {
    logger.Error(L"failed to open analysis mark file : %s", PathForLog(path.c_str()).c_str());
    return E_FAIL;
  }
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& error) {
    logger.Error(L"json parse error : %S", error.what());
    return E_FAIL;
  }
  // Only a missing key ends here. A "results" of null or of another type goes on and is replaced
  // by an empty array.
  if (!root.is_object() || !root.contains("results")) {
    logger.Info(L"'results' key not found. nothing to modify : %s", PathForLog(path.c_str()).c_str());
    return S_OK;
  }
  if (!root["results"].is_array()) logger.Info(L"'results' value was not array. replaced with empty array.");
  // The whole array is replaced in memory, and the file is touched only by the write that follows;
  // any failure before it leaves the file as it was.
  root["results"] = Json::array();
  // The reader took the file's text as it is, so writing it back cannot meet
  // a text the writer refuses.
  if (WriteFileReplacing(path, root.dump()) != 0) {
    logger.Error(L"failed to open analysis mark file for write : %s", PathForLog(path.c_str()).c_str());
    return E_FAIL;
  }
  logger.Info(L"'results' array cleared and file saved : %s", PathForLog(path.c_str()).c_str());
  return S_OK;
}
