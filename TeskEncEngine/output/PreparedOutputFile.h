#pragma once
// The next output file of a multiplexer, settled before its writer opens it.
// With overwrite, a file that already has the name is not deleted at once but
// moved aside to a private name in the same folder, so a run that fails
// leaves the old file as it was: the multiplexer's good Close calls Keep
// (the old file is deleted), a failed or aborted run calls Restore (the old
// file comes back over what the run wrote). A file never settled either way
// stays aside.

#include <string>

#include "TeskLogger.h"

class PreparedOutputFile {
 public:
  const std::wstring& Path() const { return path_; }
  // Whether an old file waits aside.
  bool ReplacesAFile() const { return !aside_.empty(); }

  // S_OK, or TESK_E_DELETE_FILE when the old file cannot be deleted.
  HRESULT Keep(ITeskLogger* logger);
  // S_OK, or TESK_E_WRITE_FILE when the old file cannot be put back.
  HRESULT Restore(ITeskLogger* logger);

 private:
  friend HRESULT PrepareOutputFile(ITeskLogger*, const wchar_t*, INT, INT, PreparedOutputFile&);

  std::wstring path_;
  std::wstring aside_;
};

// Settles file fileNumber of the caller's path: makes the folder, takes the
// name (MakeOutputFilePath), moves an old file of that name aside when
// overwriting, logs "output path : %s". The first failure is answered and
// out is left as it was; only a regular file is moved (anything else gives
// TESK_E_INVALID_PATH).
HRESULT PrepareOutputFile(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                          PreparedOutputFile& out);
