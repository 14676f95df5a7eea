/*
 * Finds strings by linear search, where the first entry with the id wins, and chooses the language
 * anew on each call.
 */
#include "common/text/BilingualStringTable.h"

#include <QLocale>

std::wstring BilingualStringTable::Load(UINT id) const {
  for (const BilingualString& entry : entries_) {
    if (entry.id == id) return Text(entry.english, entry.japanese);
  }
  return {};
}

std::wstring BilingualStringTable::Text(const wchar_t* english, const wchar_t* japanese) const {
  return Japanese() ? japanese : english;
}

bool BilingualStringTable::Japanese() const {
  // A forced false is still a value: it means English, not the locale's choice.
  return forcedJapanese_.value_or(QLocale().language() == QLocale::Japanese);
}
