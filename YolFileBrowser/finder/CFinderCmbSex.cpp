/*
 * Narrows the clip list to one sex, chosen in a combo box whose entries carry numeric codes. The
 * stored choice, index_, is separate from what the box shows: ApplyControls copies the box into
 * it, while clearing, loading and setting by text write both together. Filtering and the condition
 * text go by index_ through StoredCode, so a new selection has no effect on them until it is
 * applied or saved.
 */
#include "YolFileBrowser/finder/CFinderCmbSex.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/finder/FinderStrings.h"

CFinderCmbSex::CFinderCmbSex(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context)
    : CFinderItemView(parent, std::move(caption), viewId, kFinderSexCondition, "gender", std::move(context), 130, 25),
      list_(new QComboBox(this)) {
  list_->setObjectName(QStringLiteral("1057"));
  const std::pair<UINT, LONG> entries[] = {
      {kStringNotSpecified, 0}, {kStringMale, 1}, {kStringFemale, 2}, {kStringOtherSex, 3}};
  // The code travels as item data, so records hold the code and do not depend on an entry's
  // position or wording.
  for (const auto& [text, code] : entries) list_->addItem(QString::fromStdWString(FinderString(text)), code);
  list_->setCurrentIndex(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(list_);
}

HRESULT CFinderCmbSex::FilterClips(FinderClipList& clips) {
  const LONG code = StoredCode();
  // Code 0 means no restriction, so the list is left as it is.
  if (code != 0) FilterBySex(clips, code);
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderCmbSex::ApplyControls() {
  index_ = list_->currentIndex();
  return S_OK;
}

HRESULT CFinderCmbSex::ClearCondition() {
  index_ = 0;
  list_->setCurrentIndex(0);
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderCmbSex::SaveCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  // Saving takes what the box shows now, even if it was not applied before.
  ApplyControls();
  if (index_ < 0) return S_FALSE;
  const LONG code = StoredCode();
  if (code != 0) AppendOwnRecord(list, EncodeFinderInt(code));
  return S_OK;
}

HRESULT CFinderCmbSex::LoadCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  const auto record = FindOwnRecord(list, kFinderIntConditionLength);
  if (!record) return S_OK;
  // A code that no entry carries gives -1, and the earlier selection then stays.
  const int found = list_->findData(*DecodeFinderInt(*record));
  if (found >= 0) {
    index_ = found;
    list_->setCurrentIndex(found);
  }
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderCmbSex::SetConditionText(const std::wstring& text) {
  const int found = list_->findText(QString::fromStdWString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (found >= 0) {
    index_ = found;
    list_->setCurrentIndex(found);
  }
  RebuildConditionText();
  return S_OK;
}

LONG CFinderCmbSex::StoredCode() const {
  // A combo box without a selection reports index -1, which ApplyControls stores as it is; here it
  // reads as "not specified".
  if (index_ < 0 || index_ >= list_->count()) return 0;
  return list_->itemData(index_).toInt();
}

void CFinderCmbSex::RebuildConditionText() {
  const LONG code = StoredCode();
  conditionText_ = code >= 1 && code <= 3 ? caption_ + L" : " + list_->itemText(index_).toStdWString() : std::wstring();
}
