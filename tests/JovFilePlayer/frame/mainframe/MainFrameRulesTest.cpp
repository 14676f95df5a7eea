// The frame's small rules on their own: the separator clean-up of its
// menus, where a wheel turn goes, when the idle logout is due, and the
// per-track picture settings a settings change hands the player.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <string>
#include <vector>

#include "JovFilePlayer/frame/mainframe/IdleLogout.h"
#include "JovFilePlayer/frame/mainframe/MenuSeparators.h"
#include "JovFilePlayer/frame/mainframe/TrackPictureSettings.h"
#include "JovFilePlayer/frame/mainframe/WheelRouting.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace {

// A menu from a pattern: a letter is an item, '-' a separator, '(...)' a
// sub-menu; Pattern reads it back.
void Build(QMenu& menu, const std::string& pattern, std::size_t& at) {
  // The position is shared with the nested calls: each one stops just after its ')' and the caller
  // goes on from there. In "a(-b--c-)-" the inner call reads "-b--c-)" and leaves the final '-' to
  // the outer menu.
  while (at < pattern.size()) {
    const char c = pattern[at++];
    if (c == ')') return;
    if (c == '-') {
      menu.addSeparator();
    } else if (c == '(') {
      auto* sub = new QMenu(QStringLiteral("sub"), &menu);
      Build(*sub, pattern, at);
      menu.addMenu(sub);
    } else {
      menu.addAction(QString(QChar(c)));
    }
  }
}

// The sub-menu test comes first, so an emptied sub-menu still shows up as "()" and is not lost
// from the text.
std::string Pattern(const QMenu& menu) {
  std::string text;
  for (QAction* action : menu.actions()) {
    if (action->menu())
      text += "(" + Pattern(*action->menu()) + ")";
    else if (action->isSeparator())
      text += "-";
    else
      text += action->text().toStdString();
  }
  return text;
}

TEST(MenuSeparatorsTest, StraySeparatorsGoAndOnesBetweenItemsStay) {
  // Separators go at both ends, and a run of them shrinks to one, in sub-menus too. In "(--)-a"
  // the sub-menu ends up empty but still counts as an item, so the separator after it stays.
  const std::pair<const char*, const char*> table[] = {
      {"a-b", "a-b"}, {"a--b", "a-b"},          {"-a-b-", "a-b"},   {"---", ""}, {"a---b--c", "a-b-c"},
      {"-", ""},      {"a(-b--c-)-", "a(b-c)"}, {"(--)-a", "()-a"}, {"", ""},
  };
  for (const auto& [given, tidied] : table) {
    QMenu menu;
    std::size_t at = 0;
    Build(menu, given, at);
    RemoveStraySeparators(menu);
    EXPECT_EQ(Pattern(menu), tidied) << given;
  }
}

TEST(WheelRoutingTest, ThePreviewSendsTheTurnToTheTimelineOrWithCtrlToTheRenderWindow) {
  // The track sits inside the render window and so two levels below the preview, while the button
  // is a direct child of the preview. This lets the table tell the render window's descendants,
  // which share its routing, from the preview's other children, which keep the turn themselves.
  QWidget frame;
  auto* preview = new QWidget(&frame);
  auto* render = new QWidget(preview);
  auto* track = new QWidget(render);
  auto* button = new QWidget(preview);
  auto* elsewhere = new QWidget(&frame);
  struct Row {
    const QWidget* under;
    bool control;
    WheelTarget target;
  };
  const Row table[] = {
      {nullptr, false, WheelTarget::None},         {nullptr, true, WheelTarget::None},
      {preview, false, WheelTarget::Timeline},     {preview, true, WheelTarget::RenderWindow},
      {render, false, WheelTarget::Timeline},      {track, true, WheelTarget::RenderWindow},
      {button, false, WheelTarget::UnderCursor},   {elsewhere, false, WheelTarget::UnderCursor},
      {elsewhere, true, WheelTarget::UnderCursor},
  };
  for (const Row& row : table)
    EXPECT_EQ(RouteWheel(row.under, preview, render, row.control), row.target)
        << (row.under ? row.under->metaObject()->className() : "none") << " ctrl " << row.control;
}

TEST(IdleLogoutRuleTest, DueOnlyPastTheTimeOutWorkedOutIn64Bits) {
  struct Row {
    ULONGLONG now;
    ULONGLONG last;
    INT seconds;
    bool due;
  };
  // In the first row 61,000 - 1,000 is exactly the 60,000 ms allowed, which is not yet due; one
  // millisecond more is. Zero or negative seconds turn the logout off. 5,000,000 s are
  // 5,000,000,000 ms, which cut to 32 bits would be 705,032,704 and wrongly due. In the last row 5
  // less the huge start wraps round to 21 ms, well under a second.
  const Row table[] = {
      {61'000, 1'000, 60, false},
      {61'001, 1'000, 60, true},
      {10'000'000, 0, 0, false},
      {10'000'000, 0, -5, false},
      // 3,000,000 s is 3e9 ms: past 31 bits, which wrapped to a negative time-out.
      {1'000'000'000, 0, 3'000'000, false},
      {3'000'000'001, 0, 3'000'000, true},
      // 5,000,000 s is past 32 bits altogether.
      {4'294'968'296, 0, 5'000'000, false},
      // The clock's difference stays unsigned.
      {5, 0xFFFFFFFFFFFFFFF0ull, 1, false},
  };
  for (const Row& row : table)
    EXPECT_EQ(IdleLogoutDue(row.now, row.last, row.seconds), row.due) << row.now << " " << row.seconds;
  EXPECT_EQ(IdleTimeoutMs(3'000'000), 3'000'000'000ull);
}

// Stands in for the player's preview control and keeps each call as a pair of track and code, in
// the order of arrival. Aspect calls are accepted but not kept.
class RecordingPreviewControl final : public platform::ComObject<IRovaPlayerPreviewControl> {
 public:
  HRESULT SetTrackAspect(INT, INT) noexcept override { return S_OK; }
  HRESULT SetTrackDeinterlace(INT track, INT code) noexcept override {
    deinterlace.emplace_back(track, code);
    return S_OK;
  }
  HRESULT SetTrackPauseField(INT track, INT code) noexcept override {
    pauseField.emplace_back(track, code);
    return S_OK;
  }
  std::vector<std::pair<INT, INT>> deinterlace;
  std::vector<std::pair<INT, INT>> pauseField;
};

TEST(TrackPictureSettingsTest, EveryTrackSlotGetsBothSettings) {
  const platform::ComPtr<RecordingPreviewControl> control(new RecordingPreviewControl());
  RecordingPreviewControl& preview = *control.Get();
  // The codes 2 and 1 differ, so swapped arguments would show. The lists must match in order and
  // length: tracks 0 to 3, once each, whether or not a track holds a file.
  ApplyTrackPictureSettings(preview, 2, 1);
  const std::vector<std::pair<INT, INT>> deinterlace{{0, 2}, {1, 2}, {2, 2}, {3, 2}};
  const std::vector<std::pair<INT, INT>> pauseField{{0, 1}, {1, 1}, {2, 1}, {3, 1}};
  EXPECT_EQ(preview.deinterlace, deinterlace);
  EXPECT_EQ(preview.pauseField, pauseField);
}

TEST(TrackPictureSettingsTest, PauseAfterSeekFlipsOnlyItsModeBit) {
  // A second bit is set alongside, to show that switching on or off leaves it alone. The last case
  // switches off a bit that is already clear, which must change nothing; a plain toggle would set
  // it.
  EXPECT_EQ(ModeWithPauseOnSeek(PlayerMode_KeepMeterHistory, true),
            PlayerMode_KeepMeterHistory | PlayerMode_PauseOnSeek);
  EXPECT_EQ(ModeWithPauseOnSeek(PlayerMode_KeepMeterHistory | PlayerMode_PauseOnSeek, false),
            PlayerMode_KeepMeterHistory);
  EXPECT_EQ(ModeWithPauseOnSeek(PlayerMode_Loop, false), PlayerMode_Loop);
}

}  // namespace
