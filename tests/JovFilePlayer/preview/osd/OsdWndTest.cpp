// The on-screen indicators: their pictures with per-pixel alpha, when they
// stay fully transparent, the speed texts, and their sizes at two scales.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include "JovFilePlayer/preview/osd/CRecOsdWnd.h"
#include "JovFilePlayer/preview/osd/CSpeedOsdWnd.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;

namespace {

// Compares the whole 32-bit value, so a black pixel with any alpha left counts as visible. A
// picture without pixels passes, which is why the tests also check sizes and drawn pixels
// elsewhere.
bool FullyTransparent(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != 0) return false;
  return true;
}

// Starts with the OSD setting on and the player playing at code 200, so that a test can hide an
// indicator by changing one condition at a time.
class OsdWndTest : public testing::Test {
 protected:
  void SetUp() override {
    // Pins the scale so that the pixel positions in the tests, such as the 10 pixels left of the
    // dot, do not depend on the monitor.
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get()), S_OK);
    ASSERT_EQ(settings_->SetRecordIndicatePreviewOSD(1), S_OK);
    player_->playState = PlayState_Playing;
    player_->speed = 200;
  }

  ScopedServices services_;
  // Must stay above product_, whose initialiser reads this folder's path.
  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
};

TEST_F(OsdWndTest, RecShowsARedDotOnHalfTransparentBlackOnlyWhenAllThreeAgree) {
  CRecOsdWnd rec(nullptr, settings_.Get());
  rec.SetRecording(1);
  rec.UpdateLayer(40, 30, 1);
  rec.show();
  const QImage& picture = rec.Picture();
  EXPECT_EQ(rec.pos(), QPoint(40, 30));
  EXPECT_EQ(picture.pixel(0, 0), 0x80000000U) << "black at half opacity, premultiplied";
  EXPECT_EQ(picture.pixel(picture.width() - 1, picture.height() - 1), 0x80000000U);
  // The dot starts after the left margin of 10, half of the 20 that the width adds at scale 1.0,
  // and is centred vertically.
  const QPoint dotCentre(10 + rec.DotSize() / 2, picture.height() / 2);
  EXPECT_EQ(picture.pixel(dotCentre), qRgba(210, 70, 50, 255));
  // The background alone has alpha 0x80, so a value above 0xC0 right of the dot can only come from
  // a glyph. The scan starts two pixels past the dot to keep clear of its edge.
  bool textDrawn = false;
  for (int x = 10 + rec.DotSize() + 2; x < picture.width() && !textDrawn; ++x)
    for (int y = 0; y < picture.height() && !textDrawn; ++y) textDrawn = qAlpha(picture.pixel(x, y)) > 0xC0;
  EXPECT_TRUE(textDrawn) << "\" REC\" is drawn right of the dot";
  SaveScreenshot(rec);

  // Each row breaks exactly one of the three conditions: the value passed in, the setting, then
  // the recording state.
  const struct {
    INT setting;
    INT recording;
    INT value;
  } hidden[] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  for (const auto& c : hidden) {
    ASSERT_EQ(settings_->SetRecordIndicatePreviewOSD(c.setting), S_OK);
    rec.SetRecording(c.recording);
    rec.UpdateLayer(40, 30, c.value);
    EXPECT_TRUE(FullyTransparent(rec.Picture()))
        << "setting " << c.setting << ", recording " << c.recording << ", value " << c.value;
    // The value is remembered even when the other conditions keep the picture empty.
    EXPECT_EQ(rec.ShownValue(), c.value);
  }
}

TEST_F(OsdWndTest, SpeedShowsTheCodeOfAPlayingPlayerAndNothingElse) {
  // Codes from 100 are slow and from 200 fast, with 200 added for reverse. The offset n within a
  // series gives the power 2^(n+1): 103 is x1/16, 203 is x16, 403 is -x16. 250 and 450 stand apart
  // as 1.5, and neighbours such as 104 or 251 give an empty text.
  const struct {
    INT code;
    const char* text;
  } table[] = {
      {1, "x1"},      {2, "-x1"},     {100, "x1/2"},   {300, "-x1/2"}, {101, "x1/4"}, {301, "-x1/4"}, {102, "x1/8"},
      {302, "-x1/8"}, {103, "x1/16"}, {303, "-x1/16"}, {200, "x2"},    {400, "-x2"},  {201, "x4"},    {401, "-x4"},
      {202, "x8"},    {402, "-x8"},   {203, "x16"},    {403, "-x16"},  {250, "x1.5"}, {450, "-x1.5"}, {0, ""},
      {3, ""},        {104, ""},      {251, ""},       {-1, ""},
  };
  for (const auto& entry : table) EXPECT_EQ(SpeedCodeText(entry.code).toStdString(), entry.text) << entry.code;

  CSpeedOsdWnd speed(nullptr);
  speed.UpdateLayer(8, 4, 1);
  EXPECT_TRUE(FullyTransparent(speed.Picture())) << "no player held";
  speed.SetPlayer(player_.Get());
  speed.UpdateLayer(8, 4, 1);
  speed.show();
  const QImage& picture = speed.Picture();
  EXPECT_EQ(picture.pixel(0, 0), 0x80000000U);
  // Smoothed glyph edges blend with the background, so the search asks for just one fully opaque
  // white pixel.
  bool white = false;
  for (int y = 0; y < picture.height() && !white; ++y)
    for (int x = 0; x < picture.width() && !white; ++x) white = picture.pixel(x, y) == 0xFFFFFFFFU;
  EXPECT_TRUE(white) << "the text is white";
  SaveScreenshot(speed);

  // In turn: value 0, a paused player, a stopped player, and a playing player whose code has no
  // text.
  const struct {
    PlayState state;
    INT code;
    INT value;
  } hidden[] = {
      {PlayState_Playing, 200, 0}, {PlayState_Paused, 200, 1}, {PlayState_Stopped, 1, 1}, {PlayState_Playing, 7, 1}};
  for (const auto& c : hidden) {
    // SetPlayer is not repeated here: UpdateLayer has to pick up the player's current state and
    // speed itself.
    player_->playState = c.state;
    player_->speed = c.code;
    speed.UpdateLayer(8, 4, c.value);
    EXPECT_TRUE(FullyTransparent(speed.Picture())) << "state " << c.state << ", code " << c.code;
  }
}

TEST_F(OsdWndTest, BothGrowWithTheScaleByTheirMarginsOverTheText) {
  const struct {
    float scale;
    int horizontal;
    int vertical;
  } scales[] = {{1.0F, 20, 4}, {1.5F, 30, 6}};
  for (const auto& s : scales) {
    // Set before the windows are built, because their sizes are checked straight after
    // construction, without an UpdateLayer.
    services_->dpiOverride = platform::ui::DpiScale{s.scale, s.scale};
    CRecOsdWnd rec(nullptr, settings_.Get());
    CSpeedOsdWnd speed(nullptr);
    const QFontMetrics metrics(rec.IndicatorFont());
    const QSize recText = metrics.boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral(" REC")).size();
    // The speed window is sized for this text whatever the speed, so it does not change width as
    // the speed changes.
    const QSize speedText = metrics.boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral("-x1/16")).size();
    // Rounded up: an ascent of 16 gives 11.2 and so a dot of 12.
    EXPECT_EQ(rec.DotSize(), static_cast<INT>(std::ceil(metrics.ascent() * 0.7)));
    EXPECT_EQ(rec.Picture().width(), recText.width() + s.horizontal + rec.DotSize()) << s.scale;
    EXPECT_EQ(rec.Picture().height(), recText.height() + s.vertical) << s.scale;
    EXPECT_EQ(speed.Picture().width(), speedText.width() + s.horizontal) << s.scale;
    EXPECT_EQ(speed.Picture().height(), speedText.height() + s.vertical) << s.scale;
    EXPECT_EQ(rec.size(), rec.Picture().size());
    EXPECT_EQ(rec.IndicatorFont().weight(), 600);
  }
}

TEST_F(OsdWndTest, TheIndicatorsTakeNoInputAndFloatAsToolWindows) {
  CRecOsdWnd rec(nullptr, settings_.Get());
  CSpeedOsdWnd speed(nullptr);
  for (const QWidget* window : {static_cast<QWidget*>(&rec), static_cast<QWidget*>(&speed)}) {
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // Qt::Tool shares its bits with other window types, so testFlag would accept a splash screen
    // as well; windowType() compares the whole type.
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
  }
}

}  // namespace
