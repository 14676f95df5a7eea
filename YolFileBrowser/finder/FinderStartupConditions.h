#pragma once
// Condition lists the finder receives from outside its items: the one the
// "-finder" start-up option builds, and the one the stores' built-in
// favourites preset carries.

#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"

// Scans the arguments for "-finder <item> <text>" (the option and the item
// word without regard to case; item "title", "patientname" or "patientid")
// and appends a text record of that item for each, to one list made on the
// first such record. The texts are patient data: only the item and the
// text's length are logged. Item words the finder does not know are
// appended to unknownItems for the caller to report. *list stays null when
// no record was made.
[[nodiscard]] HRESULT BuildFinderStartupConditions(const std::vector<std::wstring>& arguments, IJovLogWriter* log,
                                                   IYolCatalogInfoCondition** list,
                                                   std::vector<std::wstring>* unknownItems) noexcept;

// Appends the favourites preset's one record: favourites only.
[[nodiscard]] HRESULT AddFavouritesPresetCondition(IYolCatalogInfoCondition* list) noexcept;
