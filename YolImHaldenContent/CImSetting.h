#pragma once
// The content importer's own settings file, "YolImHaldenContent.xml": whether
// a clip's duration is the recording time its content file states (1, the
// default) or the summed duration of its movie files (0). Read while records
// are built; written once, when the last holder lets the object go.
//
// Threads: the check thread reads while no page writes; one thread at a time.

#include <string>

#include "common/log/JovLog.h"
#include "common/xml/XmlDocFile.h"

class CImSetting {
 public:
  CImSetting(IJovLogWriter* log, std::wstring path);
  CImSetting(const CImSetting&) = delete;
  CImSetting& operator=(const CImSetting&) = delete;
  // Saves the document to its file.
  virtual ~CImSetting();

  // Reads the file; a missing file or one of another layout gives the
  // default document, which the destructor writes.
  void Load();

  // Creates the element with 1 when missing; an element without a leading
  // number reads as 0.
  INT IsUseRecordingTotalDuration();
  void SetUseRecordingTotalDuration(INT value);

  const std::wstring& Path() const { return path_; }

 private:
  tinyxml2::XMLElement* ValueElement();

  CJovLog log_;
  std::wstring path_;
  XmlDocumentHolder document_;
};
