#pragma once
// Reads the user-defined buttons of one ".cbx" file: the first top-level
// "customButton" element holds them, one "button" element each, read in
// document order. Inside a "button" the first element of each known name
// counts; a missing one leaves its default. UI thread only.

#include <tinyxml2.h>

#include <filesystem>

#include "JovLogWriter.h"
#include "YolFileBrowser/panels/ICustomButtonInfo.h"
#include "common/log/JovLog.h"

class CCustomButtonParser {
 public:
  // A file holds at most this many buttons; further ones are left out.
  static constexpr int kMaxButtonsPerFile = 1024;

  // Relative picture paths are taken inside programFolder.
  CCustomButtonParser(std::filesystem::path programFolder, IJovLogWriter* log);

  // E_FAIL for a null path; the loader's failure when the file cannot be
  // read; E_FAIL without a "customButton" element; else ParseButtons.
  [[nodiscard]] HRESULT ParseFile(LPCWSTR path, CustomButtonList& list) const;
  // Appends one definition per "button" element. A definition that cannot
  // be made returns its error at once; those appended before stay.
  [[nodiscard]] HRESULT ParseButtons(const tinyxml2::XMLElement& customButton, CustomButtonList& list) const;

 private:
  [[nodiscard]] HRESULT ParseButton(const tinyxml2::XMLElement& button, CustomButtonList& list) const;

  std::filesystem::path programFolder_;
  CJovLog log_;
};

// A "topOffset" text read as "%d" reads it: optional blanks and sign, then
// the leading digits; 0 when there are none or the number does not fit.
int ParseTopOffset(const char* text);
