#pragma once
// The title a movie export is handed, from which the exporter makes its
// default file name: the base name of the content file, or without content
// that of the timeline's first movie file (its original when a proxy
// plays). Never a folder: a content copied to the temporary folder would
// otherwise give the data folder, and a clip's folder a patient's name.

#include <string>

#include "RovaTimeLineFilePlayer.h"

// Empty when there is neither content nor a file on the timeline.
std::wstring MovieExportTitle(const std::wstring& contentPath, IRovaTimeLineFilePlayer* player);
