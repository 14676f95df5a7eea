#pragma once
// Points a copied clip's record at its copies: every path of the record
// (project, movie files of every channel, stills, copy paths, user and scene
// chapter stills and the still texts of all six in/out lists) that names a
// file the copy wrote becomes that file's new path, and any other path under
// the source clip's folder moves under the clip folder. The folder prefix is
// matched without regard to case and the rest of each path keeps its case.

#include <map>
#include <string>

#include "YolClipInfo.h"

// Source path of each file copied, to the path it was written to.
using CopiedFileMap = std::map<std::wstring, std::wstring>;

// The path the copy gives one path of the source clip.
std::wstring RebaseCopiedPath(const std::wstring& path, const std::wstring& sourceBase,
                              const std::wstring& destinationBase, const CopiedFileMap& copied);

// Rewrites clone, a clone of source, in place. E_NOINTERFACE when the clone
// has no full setter; the clone's failure when it refuses a rebased value.
[[nodiscard]] HRESULT RebaseClipPaths(IYolClipInfo* source, IYolClipInfo* clone, const std::wstring& clipFolder,
                                      const CopiedFileMap& copied);
