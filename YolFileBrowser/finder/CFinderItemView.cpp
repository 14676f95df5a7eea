/*
 * Gives the finder's items their common look and size and their access to condition lists. A
 * derived item loads by asking FindOwnRecord for the bytes of its kind and saves by handing its
 * encoded bytes to AppendOwnRecord. Failures in either are logged here with the kind's name and
 * never with the condition's content.
 */
#include "YolFileBrowser/finder/CFinderItemView.h"

#include <QPalette>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "common/ui/DialogUnits.h"
#include "platform/com/OutValue.h"

namespace {

// A COLORREF keeps red in its lowest byte, then green, then blue: 0x0000FF is pure red. The
// background 0x434343 gives 67, 67, 67, the grey the base view paints.
QColor ColourOf(COLORREF colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

std::wstring FillNumber(const std::wstring& pattern, INT value) {
  std::wstring text = pattern;
  // Only the first "%d" is replaced and a pattern without one comes back unchanged. The pattern is
  // never used as a format string, so other percent signs stay as they are.
  const std::size_t at = text.find(L"%d");
  if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(value));
  return text;
}

// kindName is kept as a pointer, so it must outlive the item, as a string literal does.
CFinderItemView::CFinderItemView(QWidget* parent, std::wstring caption, int viewId, const GUID& kind,
                                 const char* kindName, FinderItemContext context, int widthDlu, int heightDlu)
    : QWidget(parent),
      caption_(std::move(caption)),
      kind_(kind),
      kindName_(kindName),
      context_(std::move(context)),
      viewId_(viewId) {
  setObjectName(QString::number(viewId));
  // Reads the member, because the parameter caption has already been moved from.
  setWindowTitle(QString::fromStdWString(caption_));
  setAutoFillBackground(true);
  QPalette colours = palette();
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
    colours.setColor(role, ColourOf(kBackground));
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
    colours.setColor(role, ColourOf(kText));
  setPalette(colours);
  // The height is the template's; the width is the finder's column width,
  // which the base view gives every item.
  const QSize size = DialogUnitsToPixels(*this, widthDlu, heightDlu);
  setFixedHeight(size.height());
  resize(size);
}

HRESULT CFinderItemView::GetConditionGuid(GUID* guid) { return platform::WriteOut(guid, kind_); }

std::optional<std::span<const BYTE>> CFinderItemView::FindOwnRecord(IYolCatalogInfoCondition* list,
                                                                    std::size_t minimumLength) {
  const auto found = FindFinderConditionData(list, kind_);
  if (!found) return std::nullopt;
  // Only a lower limit: a longer record is accepted, and the caller gets all its bytes. The span
  // owns nothing, so it must not be used after the data it points into is gone.
  if (found->size() < minimumLength) {
    context_.log.Warn(L"finder condition of %S ignored: %zu bytes, shorter than %zu", kindName_, found->size(),
                      minimumLength);
    return std::nullopt;
  }
  return found;
}

void CFinderItemView::AppendOwnRecord(IYolCatalogInfoCondition* list, std::span<const BYTE> bytes) {
  const auto made = MakeFinderCondition(kind_, bytes);
  if (!made) {
    context_.log.Error(L"finder condition of %S not saved: no buffer", kindName_);
    return;
  }
  // The list is used unchecked, so callers rule out null first, as the age item does. A failed
  // append reaches the log but not the caller.
  if (FAILED(list->AddCondition(made))) context_.log.Error(L"finder condition of %S not saved", kindName_);
}
