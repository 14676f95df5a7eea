#pragma once
// How result files are named and found. In the folder of a movie M (its
// file name with extension) the result of an analysis is
// "M.<tag>.tbtag" with a tag that is not empty and holds no dot; the
// player's own comment file is "M.browsercomment.tbtag" and is never taken
// for a result. Letter case is ignored in all these names: plug-ins of
// other makes spell them as they like.

#include <string>
#include <string_view>
#include <vector>

#include "JovLogWriter.h"
#include "platform/com/Result.h"
#include "platform/win/Event.h"

// The result files of the folder, comment files left out, by name. E_ABORT
// when the stop event (which may be null) was set during the search; a
// folder that cannot be listed gives none. log may be null.
[[nodiscard]] HRESULT FindAnalysisFiles(IJovLogWriter* log, platform::Event* stop, const std::wstring& folder,
                                        std::vector<std::wstring>& fileNames);
// Whether the result file belongs to the movie, both plain file names.
bool MatchAnalysisFile(IJovLogWriter* log, const std::wstring& movieFileName, const std::wstring& resultFileName);
// "<movie path>.browsercomment.tbtag"
std::wstring MakeAnalysisCommentFilePath(const std::wstring& moviePath);

// The tag of a result file name: the name without its extension, from
// after its last dot (the whole of it when no dot is left).
std::wstring AnalysisTagOf(const std::wstring& resultFileName);
// folder + "/" + name.
std::wstring JoinAnalysisPath(const std::wstring& folder, const std::wstring& name);
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);
