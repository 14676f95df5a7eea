#pragma once
// Renaming a clip's files to a new base name: the new paths of its project
// path, movie paths and copy paths, and the moves that carry them out
// without replacing anything and without leaving a clip half renamed.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "YolClipInfo.h"

struct FileMove {
  std::wstring from;
  std::wstring to;
};

struct ClipRenamePlan {
  std::wstring newProjectPath;
  std::vector<std::wstring> newMoviePaths;
  std::vector<std::wstring> newCopyPaths;
  // One move per file: a path named again (a movie that is also the
  // project path) is moved once.
  std::vector<FileMove> moves;
};

// Whether newName can be the base of a file name: not empty, no "/", not "."
// or "..". Longer names are caught by PlanClipRename.
bool IsUsableBaseName(std::wstring_view newName);

// The plan for clip: each path keeps its folder and extension and takes
// newName as its name; a later movie keeps what its name has beyond the
// first movie's name ("REC001_0002" beside "REC001" becomes "NEW_0002").
// E_INVALIDARG when newName is not usable or a new file name would be longer
// than a file system allows.
[[nodiscard]] HRESULT PlanClipRename(IYolClipInfo* clip, std::wstring_view newName, ClipRenamePlan& plan);

// Whether any target of the plan already names a file or folder.
bool AnyTargetExists(const ClipRenamePlan& plan);

// Moves one file; 0 or the system's error code.
using FileMover = std::function<int(const std::string& from, const std::string& to)>;

// Carries out the moves in order. When one fails, the moves made before it
// are undone in reverse order and its error is answered.
[[nodiscard]] HRESULT MoveClipFiles(const std::vector<FileMove>& moves, const FileMover& mover);
