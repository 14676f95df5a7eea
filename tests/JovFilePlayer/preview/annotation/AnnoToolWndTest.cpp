// The annotation palettes offscreen: geometry at 96 and 144 DPI, the click
// rules and the messages they post, the six settings kept from one full
// palette to the next, and tool tips by position.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "JovFilePlayer/preview/annotation/CAnnoFullToolWnd.h"
#include "JovFilePlayer/preview/annotation/CAnnoMaskToolWnd.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

// Shows palettes offscreen and clicks them at button centres taken from their own layout, then
// checks the bitmap, the state getters, the stored settings and the messages posted to an owner
// window. The fixture holds what outlives a palette: the settings object, the owner and the list
// that the owner records into. Make builds a palette on these, Click works it, and Posted runs the
// event queue and hands over what arrived since the last call. Palettes are locals of the tests,
// so they are gone before the fixture's members.
QPoint CentreOf(const CAnnoToolWnd& palette, int slot) {
  // Button gives null for a slot the palette lacks, so pass only slots that it shows. At scale 1
  // slot 0 spans 0 to 44 and its centre is (22, 22).
  const RECT& r = palette.Button(slot)->Rect();
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed scale of 1 keeps cells at 44 pixels whatever the screen, which the literal
    // coordinates in the tests rely on.
    services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
    EXPECT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get()), S_OK);
    ASSERT_TRUE(settings_);
    owner_ = std::make_unique<MessageRecorder>(messages_);
  }

  // The palette gets a raw settings pointer and the owner's handle, so it must not outlive the
  // fixture.
  template <typename Palette>
  std::unique_ptr<Palette> Make() {
    auto palette = std::make_unique<Palette>(settings_.Get(), owner_->Handle());
    palette->Create();
    palette->ShowAt(10, 20);
    palette->show();
    return palette;
  }

  // The messages the overlay got, after the queue ran.
  std::vector<UINT> Posted() {
    // The palette posts its commands, so they reach the recorder only once the queue has run.
    QCoreApplication::processEvents();
    std::vector<UINT> posted;
    for (const RecordedMessage& m : messages_) {
      posted.push_back(m.message);
      EXPECT_EQ(m.wParam, 0u);
      EXPECT_EQ(m.lParam, 0);
    }
    // Emptying the list makes the next call return just the commands of the clicks in between.
    messages_.clear();
    return posted;
  }

  static void Click(CAnnoToolWnd& palette, int slot) {
    QTest::mouseClick(&palette, Qt::LeftButton, {}, CentreOf(palette, slot));
  }

  ScopedServices services_;
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  // Members are destroyed in reverse order: the owner goes before the list it writes into, and the
  // settings go before the product and log they were created with.
  platform::ComPtr<IJovPlayerSetting> settings_;
  std::vector<RecordedMessage> messages_;
  std::unique_ptr<MessageRecorder> owner_;
};

TEST_F(PaletteTest, CellsAndPalettesScaleWithTheDpi) {
  struct Case {
    float scale;
    int cell;
  };
  for (const Case c : {Case{1.0f, 44}, Case{1.5f, 66}}) {
    // The override has to be in place before Make, since the sizes are checked on a palette built
    // under it.
    services_->dpiOverride = platform::ui::DpiScale{c.scale, c.scale};
    const auto full = Make<CAnnoFullToolWnd>();
    // Slots 0 to 13 need only 13 rows because one of them has no button. At scale 1 the bitmap is
    // 88 by 572.
    EXPECT_EQ(full->Bitmap().size(), QSize(2 * c.cell, 13 * c.cell));
    EXPECT_EQ(full->size(), full->Bitmap().size());
    EXPECT_EQ(full->pos(), QPoint(10, 20));
    float x = 0;
    float y = 0;
    full->GetScale(x, y);
    EXPECT_EQ(x, c.scale);
    EXPECT_EQ(full->Button(0)->Rect(), (RECT{0, 0, c.cell, c.cell}));
    EXPECT_EQ(full->Button(kAnnoMaskToolSlot), nullptr);
    // The rectangle tool follows the arrow: the empty slot takes no cell.
    EXPECT_EQ(full->Button(6)->Rect().top, 5 * c.cell);
    EXPECT_EQ(full->Button(13)->Rect().top, 12 * c.cell);  // highlight, last of the first column
    // The second column holds slots 14 to 25, twelve buttons in rows 0 to 11, which leaves its row
    // 12 free for the background check below.
    EXPECT_EQ(full->Button(14)->Rect(), (RECT{c.cell, 0, 2 * c.cell, c.cell}));
    EXPECT_EQ(full->Button(25)->Rect(), (RECT{c.cell, 11 * c.cell, 2 * c.cell, 12 * c.cell}));
    // Where no button lies the palette is black at half alpha.
    EXPECT_EQ(full->Bitmap().pixel(c.cell + 2, 12 * c.cell + 2), 0x80000000u);
    SaveScreenshot(*full, c.scale == 1.0f ? "full96" : "full144");

    const auto mask = Make<CAnnoMaskToolWnd>();
    EXPECT_EQ(mask->Bitmap().size(), QSize(c.cell, 6 * c.cell));
    // On the mask palette the row follows the place in this list and not the slot number: slot 10
    // is in row 3, with its top at 132 at scale 1.
    const int column[] = {0, 1, kAnnoMaskToolSlot, 10, 11, 12};
    for (int row = 0; row < 6; ++row)
      EXPECT_EQ(mask->Button(column[row])->Rect(), (RECT{0, row * c.cell, c.cell, (row + 1) * c.cell})) << row;
    EXPECT_EQ(mask->Button(2), nullptr);
    SaveScreenshot(*mask, c.scale == 1.0f ? "mask96" : "mask144");
  }
}

// Choosing a pen setting while the eraser is active returns to the last drawing tool, whereas the
// selection tool stays. Eraser and selection do not count as drawing tools, so the ellipse is
// still remembered after both.
TEST_F(PaletteTest, ClicksChooseToolsAndPenSettingsAndPostTheirCommands) {
  const auto palette = Make<CAnnoFullToolWnd>();
  EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolFree);
  Click(*palette, 1);  // eraser
  EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolEraser);
  EXPECT_EQ(palette->LastDrawingTool(), kAnnoToolFree);
  Click(*palette, 15);  // red: the eraser gives way
  EXPECT_EQ(palette->GetInkColor(), 1);
  EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolFree);
  // Only the colour is posted: choosing the eraser sends no message.
  EXPECT_EQ(Posted(), (std::vector<UINT>{WM_ANNO_COLOUR}));

  Click(*palette, 7);  // ellipse
  EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolEllipse);
  EXPECT_EQ(palette->LastDrawingTool(), kAnnoToolEllipse);
  Click(*palette, 0);   // selection
  Click(*palette, 22);  // semi-transparent leaves the selection tool alone
  EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolSelect);
  EXPECT_EQ(palette->IsStrokeTransparent(), 1);
  Click(*palette, 1);
  Click(*palette, 25);  // thick
  EXPECT_EQ(palette->GetPenThickness(), 2);
  EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolEllipse);
  Click(*palette, 9);  // auto erase: no message
  EXPECT_EQ(palette->IsStrokeAutoClear(), 1);
  Click(*palette, 13);
  EXPECT_EQ(palette->IsHighlight(), 1);
  Click(*palette, 10);
  Click(*palette, 11);
  Click(*palette, 12);
  EXPECT_EQ(Posted(), (std::vector<UINT>{WM_ANNO_SEMI_TRANSPARENT, WM_ANNO_THICKNESS, WM_ANNO_HIGHLIGHT, WM_ANNO_UNDO,
                                         WM_ANNO_REDO, WM_ANNO_CLEAR_ALL}));

  // Below the second column's last button there is none.
  const int cell = palette->Button(0)->Rect().right;
  // With 44 pixel cells this is (49, 533), in the free cell of the second column. The click must
  // neither post nor change the tool or colour.
  QTest::mouseClick(palette.get(), Qt::LeftButton, {}, QPoint(cell + 5, 12 * cell + 5));
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolEllipse);
  EXPECT_EQ(palette->GetInkColor(), 1);
}

// The inner scope destroys the first palette before the settings are read. The arrow is stored and
// not the eraser, so the next palette opens with a tool that draws.
TEST_F(PaletteTest, TheSixSettingsOutliveThePaletteWithTheLastDrawingTool) {
  {
    const auto palette = Make<CAnnoFullToolWnd>();
    Click(*palette, 4);   // arrow
    Click(*palette, 19);  // pink
    Click(*palette, 23);  // thin
    Click(*palette, 9);
    Click(*palette, 13);
    Click(*palette, 22);
    Click(*palette, 1);  // closed with the eraser chosen
  }
  EXPECT_EQ(settings_->GetStrokeMode(), kAnnoToolArrow);
  // The colour index is the slot less 14, so pink at slot 19 is 5. Thickness counts from slot 23
  // in the same way, so thin is 0.
  EXPECT_EQ(settings_->GetInkColor(), 5);
  EXPECT_EQ(settings_->GetPenThickness(), 0);
  EXPECT_EQ(settings_->GetIsStrokeAutoClear(), 1);
  EXPECT_EQ(settings_->GetIsHighlight(), 1);
  EXPECT_EQ(settings_->GetIsStrokeTransparent(), 1);

  const auto next = Make<CAnnoFullToolWnd>();
  EXPECT_EQ(next->GetStrokeMode(), kAnnoToolArrow);
  EXPECT_EQ(next->LastDrawingTool(), kAnnoToolArrow);
  EXPECT_EQ(next->GetInkColor(), 5);
  EXPECT_EQ(next->GetPenThickness(), 0);
  EXPECT_EQ(next->IsStrokeAutoClear(), 1);
  EXPECT_EQ(next->IsHighlight(), 1);
  EXPECT_EQ(next->IsStrokeTransparent(), 1);
}

TEST_F(PaletteTest, StoredValuesOutsideThePaletteReadAsTheDefaults) {
  struct Case {
    int tool;
    int colour;
    int thickness;
  };
  // Colours run from 0 to 7 and thicknesses from 0 to 2, so 8 and 3 are the first values past the
  // end. The last row stores the default colour and thickness, leaving the tool as the only value
  // to be replaced.
  for (const Case c : {Case{5, 8, 3}, Case{99, -1, -1}, Case{0, 1000, 7}, Case{1, 2, 1}}) {
    // The settings accept these numbers with S_OK, so it is the palette that has to turn them into
    // defaults.
    ASSERT_EQ(settings_->SetStrokeMode(c.tool), S_OK);
    ASSERT_EQ(settings_->SetInkColor(c.colour), S_OK);
    ASSERT_EQ(settings_->SetPenThickness(c.thickness), S_OK);
    const auto palette = Make<CAnnoFullToolWnd>();
    EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolFree) << c.tool;
    EXPECT_EQ(palette->GetInkColor(), 2) << c.colour;
    EXPECT_EQ(palette->GetPenThickness(), 1) << c.thickness;
  }
}

// The stored line tool is neither read at the start nor overwritten when the palette closes.
TEST_F(PaletteTest, TheMaskPaletteStartsWithTheMaskToolAndKeepsNothing) {
  ASSERT_EQ(settings_->SetStrokeMode(kAnnoToolLine), S_OK);
  {
    const auto palette = Make<CAnnoMaskToolWnd>();
    EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolMask);
    EXPECT_EQ(palette->GetInkColor(), 0);
    Click(*palette, 1);
    EXPECT_EQ(palette->GetStrokeMode(), kAnnoToolEraser);
    EXPECT_EQ(palette->LastDrawingTool(), kAnnoToolMask);
    Click(*palette, 10);
    Click(*palette, 12);
    EXPECT_EQ(Posted(), (std::vector<UINT>{WM_ANNO_UNDO, WM_ANNO_CLEAR_ALL}));
  }
  EXPECT_EQ(settings_->GetStrokeMode(), kAnnoToolLine);
}

TEST_F(PaletteTest, ToolTipsNameTheButtonUnderThePoint) {
  const auto palette = Make<CAnnoFullToolWnd>();
  SetPlayerLanguage(false);
  struct Case {
    int slot;
    int id;
    const wchar_t* text;
  };
  const Case cases[] = {{1, 444, L"Eraser tool"},
                        {10, 443, L"Undo"},
                        {13, 485, L"Highlight"},
                        {21, 452, L"White"},
                        {25, 456, L"Line thickness (thick)"}};
  for (const Case& c : cases) {
    EXPECT_EQ(palette->ToolHitTest(CentreOf(*palette, c.slot)), c.id);
    EXPECT_EQ(palette->TooltipTextOf(c.id), c.text);
  }
  // The point (60, 538) lies in the free cell of the second column, which gives -1 as the id.
  EXPECT_EQ(palette->ToolHitTest(QPoint(60, 12 * 44 + 10)), -1);
  EXPECT_TRUE(palette->TooltipTextOf(-1).empty());
  EXPECT_EQ(palette->TooltipTextOf(471), L"Mask tool");  // not on this palette, but in the table
  EXPECT_TRUE(palette->TooltipTextOf(999).empty());

  QHelpEvent help(QEvent::ToolTip, CentreOf(*palette, 3), palette->mapToGlobal(CentreOf(*palette, 3)));
  // sendEvent runs the handler before it returns, so the tip can be read on the next line.
  QApplication::sendEvent(palette.get(), &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Line tool"));
  // The text is looked up for the language in force at the call, so a palette that already exists
  // answers in Japanese.
  SetPlayerLanguage(true);
  EXPECT_EQ(palette->TooltipTextOf(444), L"消しゴムツール");
  // The language is set outside the palette and would otherwise carry over into later tests.
  ResetPlayerLanguage();
}

}  // namespace
