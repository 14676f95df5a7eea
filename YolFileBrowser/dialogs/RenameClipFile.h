#pragma once
// Renames a clip's files through the importer that produced the clip, with
// the rename dialog. An importer that cannot rename says so in a message box.

#include <vector>

#include "YolClipInfo.h"
#include "YolImporter.h"

class QWidget;

// S_OK when the dialog ended with the files renamed; E_FAIL otherwise.
[[nodiscard]] HRESULT RenameClipFileWithImporter(IYolClipInfo* clip, const std::vector<IYolImporter*>& importers,
                                                 const std::vector<LONG>& checkSums, QWidget* parent);
