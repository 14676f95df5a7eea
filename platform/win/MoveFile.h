#pragma once
// Moving a file to a name that must still be free, as MoveFileEx without
// MOVEFILE_REPLACE_EXISTING does: a file that appeared at the target in the
// meantime is never replaced.

#include <string>

namespace platform {

// Moves from to to; 0, EEXIST when to exists, or the system's error code.
// File systems without an atomic no-replace rename get a hard link and the
// removal of from, which refuses an existing name the same way.
int MoveFileWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace platform
