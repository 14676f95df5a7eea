/*
 * Appends the columns in list order, so an optional column takes its place by where it stands in
 * the code; a null product answers no to each feature question.
 */
#include "JovFilePlayer/lists/still/StillListColumns.h"

std::vector<LIST_COLUMN_INFO> DefaultStillListColumns(IJovProductPlayerSetting* product) {
  const auto feature = [product](INT id) { return product && product->IsPlayerFeatureEnabled(id); };
  std::vector<LIST_COLUMN_INFO> table = {{kStillColumnThumbnail, 1, 80, 361, kStillColumnLeft},
                                         {kStillColumnFileName, 0, 200, 141, kStillColumnLeft}};
  if (feature(kFeatureChannels)) table.push_back({kStillColumnChannel, 1, 60, 206, kStillColumnLeft});
  if (feature(kFeatureMarkerTypes)) table.push_back({kStillColumnType, 1, 60, 142, kStillColumnLeft});
  table.push_back({kStillColumnTimeCode, 1, 80, 144, kStillColumnRight});
  // Feature 49 without feature 1 gives a comment column but no type column.
  if (feature(kFeatureMarkerTypes) || feature(kFeatureMarkerComments))
    table.push_back({kStillColumnComment, 1, 200, 138, kStillColumnLeft});
  table.push_back({kStillColumnModifiedDate, 0, 120, 143, kStillColumnLeft});
  return table;
}
