// The finder frame on the offscreen platform: which items exist under which
// switches, their headers and layout, the collapsed state across a restart,
// and the messages of a search, a clearing and a save.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "FinderFixture.h"
#include "FinderTestClips.h"
#include "YolFileBrowser/finder/CFinderFrameView.h"
#include "YolFileBrowser/finder/CFinderLabel.h"
#include "YolFileBrowser/finder/CFinderSpecialLabel.h"
#include "YolFileBrowser/finder/CFinderText.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/finder/FinderStartupConditions.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CCatalogInfoCondition.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/MessageEvent.h"
#include "support/Screenshot.h"

namespace {

using platform::ComPtr;

// The product's own column table with some columns switched off.
class HidingColumnTable final : public platform::ComObject<IYolColumnTable> {
 public:
  HidingColumnTable(ComPtr<IYolColumnTable> table, std::set<INT> hidden)
      : table_(std::move(table)), hidden_(std::move(hidden)) {}
  // A hidden id is refused without asking the wrapped table. Any other id gets the table's own
  // answer, so an id that the table itself rejects stays invalid and this class can only take
  // columns away.
  BOOL IsColumnValid(INT id) noexcept override { return hidden_.contains(id) ? FALSE : table_->IsColumnValid(id); }
  // The caption calls go straight through, even for a hidden id. IsColumnValid is therefore the
  // one place where a switched-off column differs from a shipped one.
  HRESULT GetCaption(INT id, std::wstring* text) noexcept override { return table_->GetCaption(id, text); }
  HRESULT GetGroupCaption(INT id, std::wstring* text) noexcept override { return table_->GetGroupCaption(id, text); }
  HRESULT GetLabelCaption(INT id, std::wstring* text) noexcept override { return table_->GetLabelCaption(id, text); }
  HRESULT GetAscendingCaption(INT id, std::wstring* text) noexcept override {
    return table_->GetAscendingCaption(id, text);
  }
  HRESULT GetDescendingCaption(INT id, std::wstring* text) noexcept override {
    return table_->GetDescendingCaption(id, text);
  }

 private:
  ComPtr<IYolColumnTable> table_;
  std::set<INT> hidden_;
};

// Every posted message as it is delivered, in order, with its window.
class DeliveredMessages final : public QObject {
 public:
  // A filter on the application object sees an event before its receiver does, whichever window it
  // is meant for. That gives one log with the order across several windows.
  DeliveredMessages() { qApp->installEventFilter(this); }
  ~DeliveredMessages() override { qApp->removeEventFilter(this); }

  // Only window and message number are kept, without the parameters. A test clears the log between
  // two steps to compare one step at a time.
  std::vector<std::pair<HWND, UINT>> log;

 protected:
  // The base class returns false here, so the event still goes on to its window. Returning true
  // would swallow the message, and the handlers under test would not run.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Other events, such as paints and mouse clicks, give a null pointer and stay out of the log.
    if (const auto* message = dynamic_cast<platform::ui::MessageEvent*>(event))
      log.emplace_back(message->window, message->message);
    return QObject::eventFilter(watched, event);
  }
};

// A window that takes messages and answers none.
class MessageSink final : public QWidget, public platform::ui::MessageTarget {
 public:
  LRESULT OnMessage(UINT, WPARAM, LPARAM) override { return 0; }
};

// The content window's part: on 40960 the candidate clips go through every
// item in the finder's order.
class ContentWindowDouble final : public QWidget, public platform::ui::MessageTarget {
 public:
  // The finder comes as a reference to a pointer because this window is built with the fixture,
  // before any frame exists. The pointer is read when a message arrives, not here.
  ContentWindowDouble(const FinderClipSet& clips, CFinderFrameView*& finder) : clips_(clips), finder_(finder) {}

  LRESULT OnMessage(UINT message, WPARAM, LPARAM) override {
    if (message != WM_CLIP_LIST_REFRESH) return 0;
    // Filtering takes clips out of the list it is given, so every refresh starts again from the
    // full set. Otherwise a clearing after a search could not bring a dropped clip back.
    FinderClipList list = clips_.List();
    // finder_ must point to a live frame by the time the refresh arrives. The search test sets
    // shownFinder_ before its first click for this reason.
    finder_->BaseView()->FilterClips(list);
    survivors = clips_.Names(list);
    return 0;
  }

  // The names left by the latest refresh, joined with commas and in list order, for example
  // "knee,hip". Empty until a refresh has come.
  std::wstring survivors;

 private:
  const FinderClipSet& clips_;
  CFinderFrameView*& finder_;
};

void DeliverPosted() {
  // A handler may post further messages while it runs, so several passes are made instead of one.
  // What is still pending after the fifth pass stays in the queue.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class FinderFrameTest : public FinderFixture {
 protected:
  FinderFrameTest() {
    // The default switches for every test. A test that wants others assigns them before it calls
    // NewFrame, since the frame picks its items while it is being created.
    product_->browserFeatures = {6, 7, 8, 9};
    // EXPECT and not ASSERT: the ASSERT macros return from the function they stand in, which a
    // constructor does not allow.
    EXPECT_EQ(CreateColumnTable(log_.Get(), product_.Get(), productColumns_.ReleaseAndGetAddressOf()), S_OK);
  }

  // Builds a frame as the tests use it: context, clock and message windows first, then the items,
  // then size and visibility. CreateFinder takes no arguments, so what the items depend on has to
  // be set before it.
  std::unique_ptr<CFinderFrameView> NewFrame(std::set<INT> hiddenColumns = {}) {
    const ComPtr<IYolColumnTable> columns(new HidingColumnTable(productColumns_, std::move(hiddenColumns)));
    auto frame = std::make_unique<CFinderFrameView>(nullptr);
    frame->SetContext(product_.Get(), settings_, columns.Get(), log_.Get());
    // A fixed moment in place of the system time keeps the date items independent of the day the
    // tests run.
    frame->SetClock([] { return kFinderTestNow; });
    frame->SetMessageWindows(platform::ui::HandleOf(&mainWindow_), platform::ui::HandleOf(content_.get()));
    frame->CreateFinder();
    frame->resize(260, 900);
    // Qt holds the resize event back until a widget is shown, so positions and sizes are only
    // meaningful after this call.
    frame->show();
    return frame;
  }

  // Reads the condition GUIDs through the headers, in header order. Hidden headers count too, so
  // the result tells which items exist, not which can be seen.
  static std::vector<GUID> Kinds(CFinderFrameView& frame) {
    std::vector<GUID> kinds;
    for (CCollapseFinderItem* header : frame.BaseView()->Headers()) {
      GUID kind{};
      EXPECT_EQ(header->Finder().GetConditionGuid(&kind), S_OK);
      kinds.push_back(kind);
    }
    return kinds;
  }

  // Finds an item by its condition GUID instead of its position, which shifts with features and
  // columns. A missing kind throws, and so does an item of another class, through the cast to a
  // reference. Either way the test fails there and does not go on with a null pointer.
  template <typename Item>
  static Item& ItemOf(CFinderFrameView& frame, const GUID& kind) {
    for (CCollapseFinderItem* header : frame.BaseView()->Headers()) {
      GUID found{};
      EXPECT_EQ(header->Finder().GetConditionGuid(&found), S_OK);
      if (found == kind) return dynamic_cast<Item&>(header->ItemView());
    }
    throw std::runtime_error("no such item");
  }

  // Kept apart from the hiding wrapper, so that a test can ask for the expected captions directly.
  ComPtr<IYolColumnTable> productColumns_;
  MessageSink mainWindow_;
  const FinderClipSet clips_{{TitledClip(L"knee", L"Knee left"), TitledClip(L"hip", L"Hip right")}};
  // clips_ and shownFinder_ must stay declared before content_, which holds references to both.
  // Members are destroyed in reverse order, so the window goes first.
  CFinderFrameView* shownFinder_ = nullptr;
  std::unique_ptr<ContentWindowDouble> content_ = std::make_unique<ContentWindowDouble>(clips_, shownFinder_);
};

TEST_F(FinderFrameTest, TheShippedSwitchesGiveElevenItemsUnderTenVisibleHeaders) {
  const auto frame = NewFrame();
  const auto& headers = frame->BaseView()->Headers();
  EXPECT_EQ(Kinds(*frame),
            (std::vector<GUID>{kFinderFavouritesCondition, kFinderLabelCondition, kFinderTitleCondition,
                               kFinderRecordDateCondition, kFinderRecordTimeCondition, kFinderPathCondition,
                               kFinderCommentCondition, kFinderPatientNameCondition, kFinderPatientIdCondition,
                               kFinderSexCondition, kFinderAgeCondition}));
  // View ids belong to the kind of item, not to its place: the recording time is fifth but has
  // 16392, between 16387 and 16388. Header ids do follow the place, so the same item sits under
  // header 3304.
  const std::vector<int> viewIds{16384, 16385, 16386, 16387, 16392, 16388, 16389, 16390, 16391, 16398, 16399};
  int visible = 0;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    EXPECT_EQ(headers[i]->HeaderId(), 3300 + static_cast<int>(i));
    EXPECT_EQ(headers[i]->ItemView().ViewId(), viewIds[i]);
    // isHidden asks about the header's own hidden flag, so a header that is merely scrolled out of
    // view still counts as visible.
    visible += headers[i]->isHidden() ? 0 : 1;
  }
  EXPECT_EQ(visible, 10);
  // The favourites item exists and can filter, but its header is not shown. This makes ten visible
  // headers out of eleven.
  EXPECT_TRUE(headers[0]->isHidden());
  std::wstring caption;
  ASSERT_EQ(productColumns_->GetCaption(kColumnTitle, &caption), S_OK);
  EXPECT_EQ(headers[2]->Finder().GetItemCaption(), caption);
  EXPECT_EQ(headers[4]->Finder().GetItemCaption(), L"Recording time");
  // The item view carries the header's caption as its window title.
  EXPECT_EQ(headers[2]->ItemView().windowTitle().toStdWString(), caption);
}

TEST_F(FinderFrameTest, FeatureAndColumnGates) {
  {
    SCOPED_TRACE("without the medical feature the comment item is the last");
    // Feature 10 is on here and yet no department item appears: without feature 6 it stays away
    // together with the other patient items.
    product_->browserFeatures = {7, 8, 9, 10};
    const auto frame = NewFrame();
    EXPECT_EQ(Kinds(*frame),
              (std::vector<GUID>{kFinderFavouritesCondition, kFinderLabelCondition, kFinderTitleCondition,
                                 kFinderRecordDateCondition, kFinderRecordTimeCondition, kFinderPathCondition,
                                 kFinderCommentCondition}));
  }
  {
    SCOPED_TRACE("the department needs feature 10; hidden columns drop their items");
    // Compared with the default switches, 7 and 9 are gone, which removes the recording date and
    // the path. The three hidden columns remove title, favourites and age, and 10 adds the
    // department, so seven items remain.
    product_->browserFeatures = {6, 8, 10};
    const auto frame = NewFrame({kColumnTitle, kColumnFavoriteLabel, kColumnAge});
    EXPECT_EQ(Kinds(*frame),
              (std::vector<GUID>{kFinderLabelCondition, kFinderRecordTimeCondition, kFinderCommentCondition,
                                 kFinderPatientNameCondition, kFinderPatientIdCondition, kFinderDepartmentCondition,
                                 kFinderSexCondition}));
    const auto& headers = frame->BaseView()->Headers();
    // Ids are given to the items that were made, without gaps for those left out: here 3300 to
    // 3306.
    for (std::size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(headers[i]->HeaderId(), 3300 + static_cast<int>(i));
  }
}

TEST_F(FinderFrameTest, HeadersStackFromTenPixelsWithoutGapsAndACollapsedItemTakesItsStripOnly) {
  const auto frame = NewFrame();
  const auto& headers = frame->BaseView()->Headers();
  int y = 10;
  for (CCollapseFinderItem* header : headers) {
    // A hidden header takes up no room, so the label header is the first one at y 10 although its
    // index is 1.
    if (header->isHidden()) continue;
    EXPECT_EQ(header->y(), y);
    EXPECT_EQ(header->height(), header->HeaderHeight() + header->ItemView().height());
    EXPECT_EQ(header->ItemView().y(), header->HeaderHeight());
    y += header->height();
  }
  CCollapseFinderItem& label = *headers[1];
  CCollapseFinderItem& title = *headers[2];
  const int titleTop = title.y();
  // The point (4, 4) lies in the header's strip above the item view, so the click reaches the
  // header and none of the item's controls.
  QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(4, 4));
  DeliverPosted();
  EXPECT_TRUE(label.IsCollapsed());
  EXPECT_TRUE(label.ItemView().isHidden());
  EXPECT_EQ(label.height(), label.HeaderHeight());
  // The hidden item view keeps its height, so it still tells how far the headers below have moved
  // up.
  EXPECT_EQ(title.y(), titleTop - label.ItemView().height());
  QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(4, 4));
  DeliverPosted();
  EXPECT_FALSE(label.IsCollapsed());
  EXPECT_FALSE(label.ItemView().isHidden());
  EXPECT_EQ(title.y(), titleTop);
}

TEST_F(FinderFrameTest, EveryButtonAndItemFitsTheWidthItIsGiven) {
  // From the default preset panel's width up.
  for (const int width : {190, 260, 400}) {
    SCOPED_TRACE(width);
    const auto frame = NewFrame();
    frame->resize(width, 700);
    DeliverPosted();
    CFinderButton& bar = *frame->ButtonBar();
    EXPECT_TRUE(frame->rect().contains(bar.geometry()));
    for (QPushButton* button : {&bar.SearchButton(), &bar.ClearButton(), &bar.SaveButton()}) {
      // A button narrower than its size hint would cut its text off.
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
      EXPECT_GE(button->height(), button->sizeHint().height()) << button->text().toStdString();
      EXPECT_TRUE(bar.rect().contains(button->geometry())) << button->text().toStdString();
    }
    // An item spans the finder, or scrolls where its controls need more.
    const int column = frame->BaseView()->viewport()->width();
    bool needsScrolling = false;
    for (CCollapseFinderItem* header : frame->BaseView()->Headers()) {
      if (header->isHidden()) continue;
      const CFinderItemView& item = header->ItemView();
      // With a finder column of 180 and an item whose controls need 210, the item must be 210
      // wide. If they need only 150, it must fill the 180.
      EXPECT_EQ(item.width(), std::max(column, item.minimumSizeHint().width())) << item.windowTitle().toStdString();
      needsScrolling = needsScrolling || item.minimumSizeHint().width() > column;
    }
    // The scroll bar must have no range when every visible item fits. Once an item is wider than
    // the column, scrolling is expected and the range is not checked.
    if (!needsScrolling) {
      EXPECT_EQ(frame->BaseView()->horizontalScrollBar()->maximum(), 0);
    }
    SaveScreenshot(*frame, std::to_string(width));
  }
}

TEST_F(FinderFrameTest, TheCollapsedStateOutlivesARestart) {
  {
    const auto frame = NewFrame();
    // Index 6 is the comment item under the default switches.
    CCollapseFinderItem& comment = *frame->BaseView()->Headers()[6];
    QTest::mouseClick(&comment, Qt::LeftButton, {}, QPoint(4, 4));
    DeliverPosted();
    ASSERT_TRUE(comment.IsCollapsed());
  }
  // The block above has already destroyed the frame, which was given these settings. The new
  // settings object then has to read the state back from the file.
  settings_.reset();  // saves the file
  settings_ = NewSettings();
  const auto frame = NewFrame();
  const auto& headers = frame->BaseView()->Headers();
  // Exactly one header may come back collapsed, so a state restored to the wrong item fails as
  // well.
  for (std::size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(headers[i]->IsCollapsed(), i == 6) << i;
  EXPECT_TRUE(headers[6]->ItemView().isHidden());
  EXPECT_EQ(headers[6]->height(), headers[6]->HeaderHeight());
  EXPECT_EQ(headers[7]->y(), headers[6]->y() + headers[6]->HeaderHeight());
  INT collapsed = 0;
  // The state is stored under the condition's GUID, not the header's position, so it stays with
  // its item when other items come or go.
  EXPECT_EQ(settings_->GetFinderCollapsed(kFinderCommentCondition, &collapsed), S_OK);
  EXPECT_EQ(collapsed, 1);
}

TEST_F(FinderFrameTest, SearchClearAndSavePostTheirMessagesInOrder) {
  const auto frame = NewFrame();
  shownFinder_ = frame.get();
  const HWND main = platform::ui::HandleOf(&mainWindow_);
  const HWND framed = platform::ui::HandleOf(frame.get());
  const HWND content = platform::ui::HandleOf(content_.get());
  // Upper case on purpose: the clip's title is "Knee left", so the search has to ignore case to
  // find it.
  ItemOf<CFinderTitle>(*frame, kFinderTitleCondition).Edit().setText(QStringLiteral("KNEE"));

  // Created only now, so messages delivered while the frame was being built are not in the log.
  DeliveredMessages delivered;
  QTest::mouseClick(&frame->ButtonBar()->SearchButton(), Qt::LeftButton);
  DeliverPosted();
  using Sent = std::vector<std::pair<HWND, UINT>>;
  EXPECT_EQ(delivered.log, (Sent{{main, 40991}, {framed, 40961}, {content, 40960}}));
  // The items took their controls over before the content window filtered.
  EXPECT_EQ(content_->survivors, L"knee");

  delivered.log.clear();
  QTest::mouseClick(&frame->ButtonBar()->ClearButton(), Qt::LeftButton);
  DeliverPosted();
  EXPECT_EQ(delivered.log, (Sent{{main, 40991}, {framed, 40962}, {content, 40960}}));
  // Both clips are back, so the clearing reached the stored condition and not only the edit box
  // checked next.
  EXPECT_EQ(content_->survivors, L"knee,hip");
  EXPECT_EQ(ItemOf<CFinderTitle>(*frame, kFinderTitleCondition).Edit().text(), QString());

  delivered.log.clear();
  QTest::mouseClick(&frame->ButtonBar()->SaveButton(), Qt::LeftButton);
  DeliverPosted();
  // A save goes to the content window alone. Neither the main window nor the frame gets a message.
  EXPECT_EQ(delivered.log, (Sent{{content, 40963}}));
}

TEST_F(FinderFrameTest, ASmartPresetKeepsTheFindersConditionsAndGivesThemBack) {
  ComPtr<IYolCatalogInfo> base, smart;
  ASSERT_EQ(CreateCatalogInfo(base.ReleaseAndGetAddressOf(), L"Ward 3", kCatalogTypeUser, nullptr, nullptr), S_OK);
  ASSERT_EQ(base->CreateSmartCatalogInfo(L"Knee clips", smart.ReleaseAndGetAddressOf()), S_OK);
  // A second interface of the same smart preset object, so records saved through it belong to the
  // preset and outlast the frame that wrote them.
  const auto conditions = platform::QueryAs<IYolCatalogInfoCondition>(smart.Get());
  ASSERT_TRUE(conditions);
  {
    const auto frame = NewFrame();
    // Typed but never searched: a save takes what the controls show.
    ItemOf<CFinderTitle>(*frame, kFinderTitleCondition).Edit().setText(QStringLiteral("abc"));
    frame->BaseView()->SaveConditions(conditions.Get());
  }
  // Text items without text and the gender item at "Not specified" write
  // nothing; the others always write.
  std::vector<std::pair<GUID, ULONG>> saved;
  for (ULONG i = 0; i < conditions->GetConditionCount(); ++i)
    saved.emplace_back(conditions->GetCondition(i)->conditionGuid,
                       conditions->GetCondition(i)->conditionData->GetLength());
  // The sizes follow from the layouts: "abc" is three UTF-16 units and a terminator, 4 * 2 = 8
  // bytes; the age is two 4-byte bounds; the recording date is a 4-byte kind and three 16-byte
  // dates, 4 + 48 = 52.
  EXPECT_EQ(saved, (std::vector<std::pair<GUID, ULONG>>{{kFinderFavouritesCondition, 4},
                                                        {kFinderLabelCondition, 28},
                                                        {kFinderTitleCondition, 8},
                                                        {kFinderRecordDateCondition, 52},
                                                        {kFinderRecordTimeCondition, 4},
                                                        {kFinderAgeCondition, 8}}));

  const auto frame = NewFrame();
  auto& patient = ItemOf<CFinderPatientName>(*frame, kFinderPatientNameCondition);
  patient.Edit().setText(QStringLiteral("Roe"));
  // Takes "Roe" over from the edit box into the stored condition, which is what the load must
  // leave alone.
  frame->BaseView()->ApplyControls();
  frame->BaseView()->LoadConditions(conditions.Get());
  EXPECT_EQ(ItemOf<CFinderTitle>(*frame, kFinderTitleCondition).Edit().text(), QStringLiteral("abc"));
  // The preset does not mention the patient name: the item keeps its value.
  EXPECT_EQ(patient.StoredText(), L"Roe");
  std::wstring title;
  ASSERT_EQ(productColumns_->GetCaption(kColumnTitle, &title), S_OK);
  std::wstring labels;
  ASSERT_EQ(productColumns_->GetCaption(kColumnColorLabel, &labels), S_OK);
  // "Roe" is stored but not listed: applying the controls alone has not given the patient name a
  // condition text, while the load gave the title one. The loaded date, time, age and favourites
  // records are at their defaults and add no text.
  EXPECT_EQ(frame->BaseView()->ConditionTexts(), (std::vector<std::wstring>{labels + L" : All", title + L" : abc"}));
}

TEST_F(FinderFrameTest, TheFavouritesPresetTurnsTheHiddenItemOn) {
  ComPtr<IYolCatalogInfoCondition> favourites;
  ASSERT_EQ(CreateCatalogInfoCondition(favourites.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(AddFavouritesPresetCondition(favourites.Get()), S_OK);
  FinderTestClip favourite = TitledClip(L"favourite", L"x");
  favourite.spec.record.specialLabel = kClipSpecialLabelFavourite;
  const FinderClipSet clips({favourite, TitledClip(L"plain", L"y")});

  const auto frame = NewFrame();
  frame->BaseView()->LoadConditions(favourites.Get());
  // The item obeys the preset although its header stays hidden from the user.
  EXPECT_TRUE(ItemOf<CFinderSpecialLabel>(*frame, kFinderFavouritesCondition).FavouritesOnly());
  FinderClipList list = clips.List();
  frame->BaseView()->FilterClips(list);
  EXPECT_EQ(clips.Names(list), L"favourite");
  // A clearing, as on leaving the preset, ends it.
  frame->BaseView()->ClearConditions();
  // A fresh list, because the first filtering has already removed the plain clip from the old one.
  list = clips.List();
  frame->BaseView()->FilterClips(list);
  EXPECT_EQ(clips.Names(list), L"favourite,plain");
}

TEST_F(FinderFrameTest, ALabelChangeReachesTheItemThroughItsHeader) {
  const auto frame = NewFrame();
  CFinderLabel& label = ItemOf<CFinderLabel>(*frame, kFinderLabelCondition);
  settings_->SetLabelTitle(3, L"Review");
  // The message goes to the header's window, not to the item, so the header has to pass it on
  // before the box can show the new title.
  platform::ui::PostMessage(platform::ui::HandleOf(frame->BaseView()->Headers()[1]), kFinderLabelsChangedMessage, 0, 0);
  DeliverPosted();
  EXPECT_EQ(label.Box(3).text(), QStringLiteral("Review"));
}

TEST_F(FinderFrameTest, Screenshot) {
  const auto frame = NewFrame();
  ItemOf<CFinderTitle>(*frame, kFinderTitleCondition).Edit().setText(QStringLiteral("knee"));
  // Index 8 is the patient ID item. Collapsing it puts both an open and a closed item into the
  // picture.
  QTest::mouseClick(frame->BaseView()->Headers()[8], Qt::LeftButton, {}, QPoint(4, 4));
  DeliverPosted();
  const auto file = SaveScreenshot(*frame);
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
