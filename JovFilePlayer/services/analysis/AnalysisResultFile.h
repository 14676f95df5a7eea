#pragma once
// Reading and emptying analysis result files: UTF-8 JSON objects with the
// texts "analysisType", "videoPath", "displayName" and "description" and
// the findings in "results" (an array of objects, or an object whose
// member values are the findings; null or missing for none). A key of the
// wrong JSON type anywhere makes the whole file unreadable. Files larger
// than kAnalysisFileLimit are not read.

#include <cstddef>
#include <string>

#include "JovFilePlayer/services/analysis/AnalysisData.h"
#include "JovLogWriter.h"
#include "platform/com/Result.h"

inline constexpr std::size_t kAnalysisFileLimit = 64 * 1024 * 1024;

// Fills data's texts and results from the JSON text; E_FAIL (logged with
// the reader's message) for text that is not such a document.
[[nodiscard]] HRESULT ParseAnalysisJson(IJovLogWriter* log, const std::string& text, ANALYSIS_DATA& data);
// Reads folder's result file; on success data is new, with its path and
// tag set and the tag as display name when the file names none.
[[nodiscard]] HRESULT ParseAnalysisMarkFile(IJovLogWriter* log, const std::wstring& fileName,
                                            const ANALYSIS_MOVIE_PATH_INFO& folder, ANALYSIS_DATA_PTR& data);
// Empties the file's "results", keeping its other members, written
// compactly with the members in key order beside the file and renamed over
// it. A file without "results" stays untouched (S_OK); one that does not
// read as JSON too (E_FAIL).
[[nodiscard]] HRESULT DeleteAnalysisResults(IJovLogWriter* log, const std::wstring& path);
