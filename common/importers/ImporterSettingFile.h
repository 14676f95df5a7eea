#pragma once
// An importer's own settings file: a declaration, then a "sov6browser" root
// in the importer's namespace (version 1.00) that holds a "setting" element.
// A file of another layout is replaced by the default document, which the
// importer writes back when it goes, so that a missing or malformed file is
// renewed.
//
// Threads: any thread; a document belongs to one thread at a time.

#include <string_view>

#include "common/xml/XmlDocFile.h"

// Reads path; a missing file or one of another layout gives the default
// document with settingNamespace.
XmlDocumentHolder LoadImporterSettingDocument(IJovLogWriter* log, std::wstring_view path, const char* settingNamespace);

// Writes document to path; an empty path writes nothing.
void SaveImporterSettingDocument(IJovLogWriter* log, const XmlDocumentHolder& document, std::wstring_view path);

// The document's "setting" element, or null when it has none.
tinyxml2::XMLElement* ImporterSettingElement(tinyxml2::XMLDocument& document);
