#pragma once
// The movie importer's settings file, "YolImMovieFile.xml". The importer
// reads no value from it yet; the file is kept in its layout and written back
// when the importer goes, so that a missing or malformed file is renewed.
//
// Threads: made, loaded and saved by the importer's owner; one thread at a time.

#include <string>

#include "common/log/JovLog.h"
#include "common/xml/XmlDocFile.h"

class CImSetting {
 public:
  CImSetting(IJovLogWriter* log, std::wstring path);
  CImSetting(const CImSetting&) = delete;
  CImSetting& operator=(const CImSetting&) = delete;
  // Saves the document to its file.
  ~CImSetting();

  // Reads the file; a missing file or one of another layout gives the
  // default document, which the destructor writes.
  void Load();

 private:
  CJovLog log_;
  std::wstring path_;
  XmlDocumentHolder document_;
};
