#pragma once
// The next output file of an encode or remux writer, settled before the
// writer opens it. The writer creates and writes a hidden file beside the
// output's name (WritePath); a good close calls Keep, which renames it onto
// the name (replacing an old file only when overwriting), and a failed or
// abandoned run calls Discard, which removes what was written. So the name
// never shows a partial file, and an old file of that name stays as it was
// until a complete one replaces it. A file settled neither way is discarded
// when its PreparedOutputFile goes or is given another. The result codes are
// the caller's (common/engines/OutputFileNaming.h).

#include <string>

#include "TeskLogger.h"
#include "common/engines/OutputFileNaming.h"

class PreparedOutputFile {
 public:
  PreparedOutputFile() = default;
  PreparedOutputFile(PreparedOutputFile&& other) noexcept;
  PreparedOutputFile& operator=(PreparedOutputFile&& other) noexcept;
  ~PreparedOutputFile();

  // The output's name: what the result lists and the user see.
  const std::wstring& Path() const { return path_; }
  // The hidden file the writer opens; empty once settled.
  const std::wstring& WritePath() const { return writing_; }

  // S_OK, or nameFile when the file cannot take its name (it is removed
  // then). S_OK when already settled.
  [[nodiscard]] HRESULT Keep(ITeskLogger* logger);
  // Removes the hidden file and a name taken empty for it.
  void Discard(ITeskLogger* logger);
  // For a writer that opens a settled file once more: settles the same file
  // number of the same path again (PrepareOutputFile's answer). S_OK at once
  // while unsettled.
  [[nodiscard]] HRESULT Renew(ITeskLogger* logger);

 private:
  friend HRESULT PrepareOutputFile(ITeskLogger*, const wchar_t*, INT, INT, const OutputFileCodes&, PreparedOutputFile&);

  OutputFileCodes codes_{};
  std::wstring basePath_;
  INT overwrite_ = 0;
  INT fileNumber_ = 0;
  std::wstring path_;
  std::wstring writing_;
  // Without overwrite the name was taken by creating it empty.
  bool nameTaken_ = false;
};

// Settles file fileNumber of the caller's path: makes the folder, takes the
// name (MakeOutputFilePath), names the hidden file beside it, logs
// "output path : %s". The first failure is answered and out is left as it
// was; when overwriting, an old file must be a regular file (anything else
// gives notRegularFile).
[[nodiscard]] HRESULT PrepareOutputFile(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                                        const OutputFileCodes& codes, PreparedOutputFile& out);
