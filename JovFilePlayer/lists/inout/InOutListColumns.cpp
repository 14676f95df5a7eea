/*
 * Builds the list's starting column table: three fixed columns, then one for each enabled feature.
 */
#include "JovFilePlayer/lists/inout/InOutListColumns.h"

namespace {

constexpr INT kLeftAligned = 0;

}  // namespace

std::vector<LIST_COLUMN_INFO> DefaultInOutListColumns(IJovProductPlayerSetting* product) {
  std::vector<LIST_COLUMN_INFO> table = {{kInOutColumnIn, 1, 150, 148, kLeftAligned},
                                         {kInOutColumnOut, 1, 150, 149, kLeftAligned},
                                         {kInOutColumnDuration, 1, 120, 150, kLeftAligned}};
  if (product && product->IsPlayerFeatureEnabled(kFeatureImageOverlay))
    table.push_back({kInOutColumnOverlay, 1, 80, 120, kLeftAligned});
  // Comes after the overlay, so the ordinal is the fifth column with both features on and the
  // fourth with only its own.
  if (product && product->IsPlayerFeatureEnabled(kFeatureKeepListOrder))
    table.push_back({kInOutColumnOrdinal, 1, 80, 121, kLeftAligned});
  return table;
}
