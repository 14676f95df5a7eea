/*
 * Implements the shared behaviour of the text items and stamps out the six concrete ones with a
 * macro. Text travels from the edit to text_ through ApplyControls, and from there to the filter
 * pass or into a condition record. LoadCondition goes the other way and fills both text_ and the
 * edit. The displayed condition text is derived from text_ when filtering, clearing or loading,
 * not while the user types.
 */
#include "YolFileBrowser/finder/CFinderText.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "platform/text/Utf.h"

CFinderText::CFinderText(QWidget* parent, std::wstring caption, int viewId, const GUID& kind, const char* kindName,
                         FinderItemContext context)
    : CFinderItemView(parent, std::move(caption), viewId, kind, kindName, std::move(context), 130, 25),
      edit_(new QLineEdit(this)) {
  edit_->setObjectName(QStringLiteral("1186"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(edit_);
}

HRESULT CFinderText::FilterClips(FinderClipList& clips) {
  // An empty text sets no condition, so the list stays whole.
  if (!text_.empty()) FilterByText(clips, text_);
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderText::ApplyControls() {
  text_ = edit_->text().toStdWString();
  return S_OK;
}

HRESULT CFinderText::ClearCondition() {
  text_.clear();
  edit_->clear();
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderText::SaveCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  // Takes over the edit first, so the record holds what is typed even if ApplyControls was not
  // called before.
  ApplyControls();
  // An empty text leaves no record, and loading a list without one keeps the item's current text.
  if (!text_.empty()) AppendOwnRecord(list, EncodeFinderText(text_));
  return S_OK;
}

HRESULT CFinderText::LoadCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  // Two bytes are a lone terminator, the shortest data DecodeFinderText accepts.
  const auto record = FindOwnRecord(list, 2);
  if (!record) return S_OK;
  // A text without its terminator ends with the record.
  text_ = DecodeFinderText(*record).value_or(std::wstring());
  // Qt's conversion from wide text drops a leading U+FEFF as a byte order
  // mark; the box must show the very text the filter applies.
  const std::u16string units = platform::WideToUtf16(text_);
  edit_->setText(QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size())));
  RebuildConditionText();
  context_.log.Info(L"finder condition of %S loaded: text of %zu characters", kindName_, text_.size());
  return S_OK;
}

void CFinderText::RebuildConditionText() {
  // With the caption "Title" and the text "scan" this gives "Title : scan".
  conditionText_ = text_.empty() ? std::wstring() : caption_ + L" : " + text_;
}

// Defines the constructor and the field choice of one item. The leading :: is needed because the
// member FilterByText hides the free function of the same name.
#define FINDER_TEXT_ITEM(Class, Kind, Name, Field)                                           \
  Class::Class(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context) \
      : CFinderText(parent, std::move(caption), viewId, Kind, Name, std::move(context)) {}   \
  void Class::FilterByText(FinderClipList& clips, const std::wstring& text) { ::FilterByText(clips, Field, text); }

FINDER_TEXT_ITEM(CFinderTitle, kFinderTitleCondition, "title", FinderTextField::Title)
FINDER_TEXT_ITEM(CFinderPath, kFinderPathCondition, "path", FinderTextField::ProjectPath)
FINDER_TEXT_ITEM(CFinderComment, kFinderCommentCondition, "comment", FinderTextField::Comment)
FINDER_TEXT_ITEM(CFinderPatientName, kFinderPatientNameCondition, "patient name", FinderTextField::PatientName)
FINDER_TEXT_ITEM(CFinderPatientID, kFinderPatientIdCondition, "patient ID", FinderTextField::PatientId)
FINDER_TEXT_ITEM(CFinderDepartment, kFinderDepartmentCondition, "department", FinderTextField::Department)
