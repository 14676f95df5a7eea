#pragma once
// File helpers of the settings tests: whole-file reads (the shared ones)
// and writes, the file's mode, and queries of a saved file through xmllint,
// the peer that must be able to read it.

#include <filesystem>
#include <string>

#include "support/WholeFile.h"

void WriteWholeFile(const std::filesystem::path& path, const std::string& text);
// The permission bits of path.
unsigned FileMode(const std::filesystem::path& path);
// True when xmllint finds the file well-formed.
bool XmllintAccepts(const std::filesystem::path& path);
// The string value of an XPath expression over the file ("" when it selects
// nothing); "<xmllint failed>" when xmllint could not run.
std::string XPathString(const std::filesystem::path& path, const std::string& expression);
// The number of nodes that expression selects.
int XPathCount(const std::filesystem::path& path, const std::string& expression);
