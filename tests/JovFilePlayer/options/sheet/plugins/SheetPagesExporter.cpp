// The options sheet's test exporter plug-in (TestExSheetPages.jovex): a still
// exporter "Pages" offering four pages, the third of which it fails to make,
// a movie exporter "MoviePages" offering one, and an exporter whose
// description cannot be read, whose page the host must never ask for. Pages count the apply
// events they hear; DestroyPage deletes a page of its own exporter only.

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "JovExporter.h"
#include "SheetPagesRecord.h"
#include "YolPropPageApply.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/Export.h"

namespace {

// Exporters, pages and icons all count into this one static record, whose address
// TestExSheetPagesRecord hands out, so a caller reads the same numbers the plug-in writes. Control
// starts at CreateJovEnumExporter: the enumerator it makes hands out three exporters in a fixed
// order, and each exporter creates pages and remembers them until they are given back. A page
// reports an apply event straight into the record, without going through its exporter. Nothing
// here resets the counters, so they add up over the life of the module.
SheetPagesRecord record;

class TestPage final : public QWidget {
 public:
  explicit TestPage(const QString& title) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(title, this));
    layout->addStretch(1);
  }

 protected:
  bool event(QEvent* event) override {
    // Returning true marks the apply event as handled; every other type still has to reach
    // QWidget, or the page would not paint or lay out.
    if (event->type() == static_cast<QEvent::Type>(YOL_PROP_PAGE_APPLY_EVENT)) {
      ++record.applied;
      return true;
    }
    return QWidget::event(event);
  }
};

class CPagesExporter final : public platform::ComObject<IJovExporter, IJovExporterPropPage> {
 public:
  CPagesExporter(const wchar_t* name, int kind, int pageCount, int failing)
      : name_(name), kind_(kind), pageCount_(pageCount), failing_(failing) {}

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    if (!out) return E_POINTER;
    // This is the path of the exporter without a name, and it leaves the description untouched.
    if (!name_) return E_FAIL;
    *out = {GUID{}, name_, name_, L"test exporter of the options sheet", kind_};
    return S_OK;
  }
  int GetPageCount() noexcept override { return pageCount_; }
  HRESULT CreatePage(int index, QWidget** out) noexcept override {
    return platform::GuardResult([&] {
      if (!out) return E_POINTER;
      // The index counts from 0 while titles count from 1: with four pages and failing index 2,
      // the calls for 0, 1 and 3 give "Pages 1", "Pages 2" and "Pages 4". A failing index of -1
      // matches no page, since negative indices are refused first.
      if (index < 0 || index >= pageCount_) return E_INVALIDARG;
      if (index == failing_) return E_FAIL;
      auto* page = new TestPage(QStringLiteral("Exporter::%1 %2").arg(QString::fromWCharArray(name_)).arg(index + 1));
      pages_.push_back(page);
      ++record.created;
      *out = page;
      return S_OK;
    });
  }
  HRESULT DestroyPage(QWidget* page) noexcept override {
    // The pointer is only compared until it is found, so a foreign page is never touched. A page
    // given back twice counts as foreign the second time, because it has left the list.
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    if (found == pages_.end()) {
      ++record.foreign;
      return S_FALSE;
    }
    pages_.erase(found);
    delete page;
    ++record.destroyed;
    return S_OK;
  }
  HRESULT GetIcon(int, int, QIcon* out) noexcept override {
    if (!out) return E_POINTER;
    QPixmap picture(16, 16);
    picture.fill(Qt::darkMagenta);
    *out = QIcon(picture);
    ++record.iconsOut;
    return S_OK;
  }
  HRESULT DestroyIcon(QIcon*) noexcept override {
    ++record.iconsBack;
    return S_OK;
  }

 private:
  // Null for the exporter without a description.
  const wchar_t* name_;
  int kind_;
  int pageCount_;
  int failing_;
  std::vector<QWidget*> pages_;
};

class CEnumerator final : public platform::ComObject<IJovEnumExporter> {
 public:
  HRESULT Next(IJovExporter** out) noexcept override {
    if (!out) return E_POINTER;
    return platform::GuardResult([&] {
      // The counter moves on with every call, so the order of the cases is the order of the
      // exporters.
      switch (handedOut_++) {
        case 0:
          return platform::CreateComObject<CPagesExporter, IJovExporter>(
              out, platform::NoInit{}, L"Pages", JOV_EXPORTER_KIND_STILL, kStillPageCount, kFailingStillPage);
        case 1:
          return platform::CreateComObject<CPagesExporter, IJovExporter>(out, platform::NoInit{}, L"MoviePages",
                                                                         JOV_EXPORTER_KIND_MOVIE, 1, -1);
        case 2:
          return platform::CreateComObject<CPagesExporter, IJovExporter>(out, platform::NoInit{}, nullptr,
                                                                         JOV_EXPORTER_KIND_STILL, 1, -1);
        // S_FALSE ends the enumeration, on this call and on later ones.
        default:
          return S_FALSE;
      }
    });
  }

 private:
  int handedOut_ = 0;
};

}  // namespace

PLATFORM_EXPORT HRESULT CreateJovEnumExporter(IJovEnumExporter** out, IJovProductPlayerSetting*, IJovLogWriter*) {
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CEnumerator, IJovEnumExporter>(out, platform::NoInit{}); });
}

PLATFORM_EXPORT SheetPagesRecord* TestExSheetPagesRecord() { return &record; }
