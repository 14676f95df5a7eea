#pragma once
// What every finder item view shares: the caption it was created with, the
// condition text, the finder's colours (white text on dark grey, which its
// check boxes and radio buttons inherit), its size from its dialog template,
// and what it needs of the finder: the browser settings, a clock and the
// log. Condition texts hold patient names and IDs, so items log the kind of
// item and a text's length, never the text.

#include <QWidget>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "YolFileBrowser/finder/CClipFinder.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/log/JovLog.h"
#include "platform/ui/Message.h"

struct FinderItemContext {
  std::shared_ptr<CBrowserSetting> settings;
  FinderClock clock = LocalTimeNow;
  CJovLog log;
};

class CFinderItemView : public QWidget, public CClipFinder, public platform::ui::MessageTarget {
 public:
  // The finder's background and text colours.
  static constexpr COLORREF kBackground = 0x434343;
  static constexpr COLORREF kText = 0xFFFFFF;

  std::wstring GetConditionText() override { return conditionText_; }
  std::wstring GetItemCaption() override { return caption_; }
  HRESULT GetConditionGuid(GUID* guid) override;
  HRESULT SetConditionText(const std::wstring&) override { return E_NOTIMPL; }
  LRESULT OnMessage(UINT, WPARAM, LPARAM) override { return 0; }

  // The item's control id in the finder.
  int ViewId() const { return viewId_; }

 protected:
  // widthDlu x heightDlu is the dialog template's size in dialog units.
  CFinderItemView(QWidget* parent, std::wstring caption, int viewId, const GUID& kind, const char* kindName,
                  FinderItemContext context, int widthDlu, int heightDlu);

  // The first record of the item's kind when its data has at least
  // minimumLength bytes; a shorter one is logged and reads as absent.
  std::optional<std::span<const BYTE>> FindOwnRecord(IYolCatalogInfoCondition* list, std::size_t minimumLength);
  // Appends a record of the item's kind; an item whose record cannot be made
  // adds none.
  void AppendOwnRecord(IYolCatalogInfoCondition* list, std::span<const BYTE> bytes);

  const std::wstring caption_;
  std::wstring conditionText_;
  const GUID kind_;
  const char* const kindName_;
  FinderItemContext context_;

 private:
  const int viewId_;
};

// The pattern with its "%d" replaced by the number.
std::wstring FillNumber(const std::wstring& pattern, INT value);
