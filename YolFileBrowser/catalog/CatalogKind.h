#pragma once
// How the preset database stores a kind word: its catalogue type and its two
// flags in separate columns.

#include "YolCatalogInfo.h"

struct CatalogKindColumns {
  INT type;
  INT favorite;
  INT smart;
};

inline CatalogKindColumns SplitCatalogKind(INT kind) {
  return {kind & kCatalogTypeMask, (kind & kCatalogFavoriteFlag) ? 1 : 0, (kind & kCatalogSmartFlag) ? 1 : 0};
}

inline INT JoinCatalogKind(INT type, INT favorite, INT smart) {
  return type | (favorite ? kCatalogFavoriteFlag : 0) | (smart ? kCatalogSmartFlag : 0);
}
