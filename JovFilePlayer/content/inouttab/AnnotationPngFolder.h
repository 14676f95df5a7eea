#pragma once
// The folder that holds one movie export's annotation picture: made new and
// private to the user (mkdtemp, 0700) below the product's temporary folder,
// and deleted with what it holds when the export is over, however it ends.
//
// Threads: the UI thread.

#include <string>

class CAnnotationPngFolder {
 public:
  CAnnotationPngFolder() = default;
  ~CAnnotationPngFolder();
  CAnnotationPngFolder(const CAnnotationPngFolder&) = delete;
  CAnnotationPngFolder& operator=(const CAnnotationPngFolder&) = delete;

  // Makes the folder below parent (and parent when it is missing); false
  // when it cannot be made.
  [[nodiscard]] bool Create(const std::wstring& parent);
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

// folder / "yyyymmdd" / "hhmmss.png" of the local time now.
std::wstring AnnotationPngPath(const std::wstring& folder);
