#pragma once
// The additional, medical and DICOM information of a content clip record,
// taken from the content's additional information.

#include "YolImHaldenContent/ContentClipModel.h"

// Makes the additional information (its failure fails the build), fills it,
// the medical and (version 2) the DICOM information, sets the register date
// to now and marks the clip valid.
[[nodiscard]] HRESULT ReadContentUserInfo(const ContentClipSetup& setup, ContentClipModel& model);
