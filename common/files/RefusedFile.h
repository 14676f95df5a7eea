#pragma once
// Keeps a file that its reader refused beside it, so that the next save of
// that path cannot destroy what the user had there. Any thread.

#include <string>

// Moves the file at path to "<path>.bad" (or, when that is taken,
// "<path>.bad.1", ".bad.2", ...) under the file's named lock, never over an
// existing name. True when nothing is left in the way of a save: the file
// was moved (keptAs names where to), or there is no file (keptAs empty), or
// the path names no regular file, which a save cannot replace either. False
// when the file is there and could not be moved.
[[nodiscard]] bool MoveRefusedFileAside(const std::wstring& path, std::wstring& keptAs);
