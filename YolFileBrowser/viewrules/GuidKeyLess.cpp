#include "YolFileBrowser/viewrules/GuidKeyLess.h"

// The text form spells the fields from the most significant hex digit on,
// at fixed widths, so its order is the order of the fields' values.
bool GuidKeyLess(const GUID& first, const GUID& second) { return second < first; }
