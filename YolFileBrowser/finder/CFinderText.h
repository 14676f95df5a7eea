/*
 * Splits the text items into a base that does the work and six leaves that only choose. The base
 * owns the edit, the stored text and the reading and writing of records. A leaf hands its
 * condition GUID and log name to the base constructor and overrides FilterByText to name the clip
 * field. FilterClips in the base calls that override with the stored text.
 */
#pragma once
// The text items: one edit whose text a clip field must contain, without
// regard to case. Each kind reads its own field.

#include "YolFileBrowser/finder/CFinderItemView.h"

class QLineEdit;

class CFinderText : public CFinderItemView {
 public:
  HRESULT FilterClips(FinderClipList& clips) override;
  HRESULT ApplyControls() override;
  HRESULT ClearCondition() override;
  HRESULT SaveCondition(IYolCatalogInfoCondition* list) override;
  HRESULT LoadCondition(IYolCatalogInfoCondition* list) override;

  // The edit (control 1186).
  QLineEdit& Edit() { return *edit_; }
  // The text in force; it can differ from the edit until ApplyControls or SaveCondition runs.
  const std::wstring& StoredText() const { return text_; }

 protected:
  CFinderText(QWidget* parent, std::wstring caption, int viewId, const GUID& kind, const char* kindName,
              FinderItemContext context);

  // Removes from clips those whose field lacks the text. FilterClips calls it only with a
  // non-empty text.
  virtual void FilterByText(FinderClipList& clips, const std::wstring& text) = 0;

 private:
  void RebuildConditionText();

  // Created as a child of this widget, so Qt deletes it along with the item.
  QLineEdit* edit_;
  // The only source for filtering, saving and the condition text.
  std::wstring text_;
};

class CFinderTitle final : public CFinderText {
 public:
  CFinderTitle(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);
  void FilterByText(FinderClipList& clips, const std::wstring& text) override;
};

class CFinderPath final : public CFinderText {
 public:
  CFinderPath(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);
  void FilterByText(FinderClipList& clips, const std::wstring& text) override;
};

class CFinderComment final : public CFinderText {
 public:
  CFinderComment(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);
  void FilterByText(FinderClipList& clips, const std::wstring& text) override;
};

class CFinderPatientName final : public CFinderText {
 public:
  CFinderPatientName(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);
  void FilterByText(FinderClipList& clips, const std::wstring& text) override;
};

class CFinderPatientID final : public CFinderText {
 public:
  CFinderPatientID(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);
  void FilterByText(FinderClipList& clips, const std::wstring& text) override;
};

class CFinderDepartment final : public CFinderText {
 public:
  CFinderDepartment(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);
  void FilterByText(FinderClipList& clips, const std::wstring& text) override;
};
