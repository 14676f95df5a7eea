#include <gtest/gtest.h>

#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <memory>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "YolFileBrowser/document/ClipTransfer.h"
#include "support/ScopedServices.h"

namespace {

using platform::ComPtr;

class NoColumns final : public platform::ComObject<IYolColumnTable> {
 public:
  BOOL IsColumnValid(INT) noexcept override { return TRUE; }
  HRESULT GetCaption(INT, std::wstring* text) noexcept override { return Clear(text); }
  HRESULT GetGroupCaption(INT, std::wstring* text) noexcept override { return Clear(text); }
  HRESULT GetLabelCaption(INT, std::wstring* text) noexcept override { return Clear(text); }
  HRESULT GetAscendingCaption(INT, std::wstring* text) noexcept override { return Clear(text); }
  HRESULT GetDescendingCaption(INT, std::wstring* text) noexcept override { return Clear(text); }

 private:
  static HRESULT Clear(std::wstring* text) {
    text->clear();
    return S_OK;
  }
};

// Takes the drag's place: keeps what the drag carried and whether the
// document said a drag was running.
class RecordingDragRunner final : public platform::ui::DragRunner {
 public:
  Qt::DropAction Run(QDrag& drag, Qt::DropActions allowed, Qt::DropAction wanted) override {
    ++runs;
    // Copied during the run because the mime data belongs to the drag and goes away with it.
    urls = drag.mimeData()->urls();
    clips = ClipsOfDrop(drag.mimeData());
    hasReferenceFormat = drag.mimeData()->hasFormat(kClipReferenceFormat);
    // Sampled here because the flag is back at 0 once DragSelection has returned. A value of -1
    // means that no document was attached.
    draggingDuringRun = doc ? doc->dragging : -1;
    supported = allowed;
    preferred = wanted;
    return Qt::CopyAction;
  }

  // Not owned. The fixture points it at its document.
  CClipDoc* doc = nullptr;
  int runs = 0;
  QList<QUrl> urls;
  ClipList clips;
  bool hasReferenceFormat = false;
  INT draggingDuringRun = -1;
  Qt::DropActions supported;
  Qt::DropAction preferred = Qt::IgnoreAction;
};

class ClipTransferTest : public SettingsFixture {
 protected:
  ClipTransferTest() {
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    doc_ = std::make_unique<CClipDoc>(log_.Get(), product_.Get(), settings_, columns_.Get(), holidays_.Path());
    // From here on DragSelection runs its drag through the recorder, so no mouse or drop target is
    // needed.
    services_->drags = &runner_;
    runner_.doc = doc_.get();
  }

  // Clip i (check sum i + 1) has files[i] copy files named "/f/<i>-<n>".
  void UseClips(const std::vector<int>& files, const std::vector<DWORD>& caps = {}) {
    auto list = std::make_shared<ClipList>();
    for (std::size_t i = 0; i < files.size(); ++i) {
      ClipDoubleSpec spec;
      spec.checkSum = static_cast<LONG>(i + 1);
      spec.record.title = std::wstring(1, static_cast<wchar_t>(L'a' + i));  // keeps the list order
      // Clips past the end of caps get 0, so files {1, 1} with caps {0, 4} restricts the second
      // clip alone.
      spec.caps = i < caps.size() ? caps[i] : 0;
      for (int n = 0; n < files[i]; ++n)
        spec.copyPaths.push_back(L"/f/" + std::to_wstring(i) + L"-" + std::to_wstring(n));
      // A negative count also marks the copy information as absent, unlike 0, where just the paths
      // are missing.
      if (files[i] < 0) spec.absent = {ClipCompanion::CopyInfo};
      list->push_back(MakeClipDouble(spec));
    }
    doc_->SetClipList(list);
  }

  static QStringList Paths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) paths.push_back(url.toLocalFile());
    return paths;
  }

  static std::vector<LONG> CheckSums(const ClipList& clips) {
    std::vector<LONG> sums;
    for (const auto& clip : clips) sums.push_back(clip->GetCheckSum());
    return sums;
  }

  int CapLines() const { return log_->Count(RecordingLogWriter::Level::Info, L"exceeds the maximum number"); }

  TemporaryFolder holidays_;
  std::shared_ptr<CBrowserSetting> settings_;
  ComPtr<NoColumns> columns_{new NoColumns()};
  std::unique_ptr<CClipDoc> doc_;
  ScopedServices services_;
  RecordingDragRunner runner_;
};

TEST_F(ClipTransferTest, ClipboardReadsBackTheFilesInIndexOrder) {
  UseClips({3, -1, 2});
  // Out of order on purpose, and 7 lies past the three clips. The result is still in index order:
  // three files of clip 0, nothing from clip 1, two files of clip 2, and the 7 is passed over.
  doc_->selection = {2, 0, 1, 7};
  CopySelectionToClipboard(*doc_);
  EXPECT_EQ(Paths(QGuiApplication::clipboard()->mimeData()->urls()),
            (QStringList{"/f/0-0", "/f/0-1", "/f/0-2", "/f/2-0", "/f/2-1"}));
  EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(kClipReferenceFormat));
  EXPECT_EQ(CapLines(), 0);
}

TEST_F(ClipTransferTest, ClipboardCopyIsCappedWithAnInformationLine) {
  UseClips({1, 1, 1});
  doc_->selection = {0, 1, 2};
  settings_->SetMaxClipboardCopyCount(1);
  CopySelectionToClipboard(*doc_);
  EXPECT_EQ(Paths(QGuiApplication::clipboard()->mimeData()->urls()), (QStringList{"/f/0-0"}));
  EXPECT_EQ(CapLines(), 1);
  EXPECT_TRUE(log_->Mentions(L"clip : 3, max : 1"));

  // A limit of 0 means no files at all, not "unlimited", and it logs a second line of its own.
  settings_->SetMaxClipboardCopyCount(0);
  CopySelectionToClipboard(*doc_);
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->urls().isEmpty());
  EXPECT_EQ(CapLines(), 2);
}

TEST_F(ClipTransferTest, TheDocumentKnowsWhenTheClipboardDroppedItsData) {
  UseClips({1});
  doc_->selection = {0};
  CopySelectionToClipboard(*doc_);
  CYolOleDataSource* first = doc_->clipboardSource;
  EXPECT_TRUE(CYolOleDataSource::IsAlive(first));
  // The clipboard owns its data and deletes it on replacement, so first dangles after this line.
  // It is handed to IsAlive as a value and must not be dereferenced here.
  QGuiApplication::clipboard()->setMimeData(new QMimeData());  // another program's copy
  EXPECT_FALSE(CYolOleDataSource::IsAlive(first));
}

TEST_F(ClipTransferTest, DragCarriesReferencesAndFiles) {
  UseClips({2, 1});
  doc_->selection = {0, 1};
  EXPECT_EQ(DoDragClips(*doc_, nullptr, QPixmap()), Qt::CopyAction);
  EXPECT_EQ(runner_.runs, 1);
  EXPECT_EQ(Paths(runner_.urls), (QStringList{"/f/0-0", "/f/0-1", "/f/1-0"}));
  EXPECT_EQ(CheckSums(runner_.clips), (std::vector<LONG>{1, 2}));
  EXPECT_TRUE(runner_.hasReferenceFormat);
  EXPECT_EQ(runner_.draggingDuringRun, 1);
  EXPECT_EQ(doc_->dragging, 0);
  EXPECT_EQ(runner_.supported, Qt::DropActions(Qt::CopyAction));
}

TEST_F(ClipTransferTest, ClipsThatForbidFileCopiesDragReferencesOnly) {
  for (const DWORD caps : {0x2U, 0x4U}) {
    UseClips({1, 1}, {0, caps});
    doc_->selection = {0, 1};
    DoDragClips(*doc_, nullptr, QPixmap());
    EXPECT_TRUE(runner_.urls.isEmpty()) << caps;
    EXPECT_EQ(CheckSums(runner_.clips), (std::vector<LONG>{1, 2})) << caps;
  }
}

TEST_F(ClipTransferTest, ReferencesHoldTheirClipsPastTheList) {
  UseClips({0, 0});
  doc_->selection = {1};
  const std::unique_ptr<ClipReferenceData> data = BuildClipPointerData(*doc_);
  doc_->ClearClipList();
  ASSERT_EQ(data->Clips().size(), 1U);
  EXPECT_EQ(data->Clips()[0]->GetCheckSum(), 2);
  EXPECT_EQ(data->data(kClipReferenceFormat), QByteArray("1"));
}

// What arrives from a drag of another process: the clip format with bytes
// that might claim to be addresses, in a plain QMimeData.
TEST_F(ClipTransferTest, ADropOfTheClipFormatFromAnotherProcessIsRefused) {
  UseClips({0});
  doc_->selection = {0};
  auto foreign = std::make_unique<QMimeData>();
  const quint64 address = reinterpret_cast<quintptr>((*doc_->clips)[0].Get());
  QByteArray bytes(reinterpret_cast<const char*>(&address), sizeof address);
  bytes.prepend(QByteArray("\x01\x00\x00\x00", 4));
  foreign->setData(kClipReferenceFormat, bytes);
  EXPECT_TRUE(ClipsOfDrop(foreign.get()).empty());
  EXPECT_TRUE(ClipsOfDrop(nullptr).empty());
  EXPECT_EQ(ClipsOfDrop(BuildClipPointerData(*doc_).get()).size(), 1U);
}

}  // namespace
