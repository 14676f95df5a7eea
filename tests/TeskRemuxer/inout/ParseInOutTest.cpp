// IN and OUT turned into a run's start and stop time: over a stream's
// begin and end (MPEG-2 sources and the partial copy) and over a duration
// (MP4 and Media Foundation sources), with the warnings each case gives.

#include "TeskRemuxer/inout/ParseInOut.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"

namespace {

using Level = RecordingTeskLogger::Level;

constexpr std::int64_t kSecond = 27'000'000;

struct RangeCase {
  const char* name;
  std::int64_t in, out, inMargin, outMargin;
  std::int64_t start, stop;
  const wchar_t* warning;  // the beginning of the one warning, or none
};

void Check(const RangeCase& c, const std::function<RemuxRange(const CTeskLog&, const RemuxEngineSettings&)>& parse) {
  SCOPED_TRACE(c.name);
  auto logger = RecordingTeskLogger::Create();
  RemuxEngineSettings settings;
  settings.in = c.in;
  settings.out = c.out;
  settings.inMargin = c.inMargin;
  settings.outMargin = c.outMargin;
  const RemuxRange range = parse(CTeskLog(logger.Get()), settings);
  EXPECT_EQ(range.start, c.start);
  EXPECT_EQ(range.stop, c.stop);
  const auto warnings = logger->Texts(Level::Warn);
  if (c.warning) {
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings.front().starts_with(c.warning)) << platform::WideToUtf8(warnings.front());
  } else {
    EXPECT_TRUE(warnings.empty());
  }
}

// A stream from 1 s to 7 s of its clock.
TEST(ParseInOut, OverABeginTheRangeStaysInsideTheStream) {
  const std::int64_t begin = kSecond;
  const std::int64_t end = 7 * kSecond;
  const RangeCase cases[] = {
      {"neither given", -1, -1, 0, 0, begin, end, nullptr},
      {"both inside", 2 * kSecond, 4 * kSecond, 0, 0, 3 * kSecond, 5 * kSecond, nullptr},
      {"margins widen", 2 * kSecond, 4 * kSecond, kSecond, kSecond, 2 * kSecond, 6 * kSecond, nullptr},
      {"margin before the start", kSecond / 2, -1, kSecond, 0, begin, end, nullptr},
      {"IN past the end", 6 * kSecond, -1, 0, 0, begin, end, L"in position is greater than file end"},
      {"OUT past the end", -1, 8 * kSecond, 0, 0, begin, end, nullptr},
      {"OUT before the start", -1, -kSecond, 0, 0, begin, end, L"out position is less than file start"},
      {"OUT before IN", 5 * kSecond, 3 * kSecond, 0, 0, begin, end, L"IN PTS is greater than OUT PTS"},
      {"IN at OUT", 3 * kSecond, 3 * kSecond, 0, 0, begin, end, L"IN PTS is greater than OUT PTS"},
  };
  for (const RangeCase& c : cases)
    Check(c, [&](const CTeskLog& log, const RemuxEngineSettings& settings) {
      return ParseInOutFromBegin(log, settings, begin, end);
    });
}

// A stream of 6 s that begins at 0; a stop before the start takes the whole
// stream here too, rather than a run that writes next to nothing.
TEST(ParseInOut, OverADurationTheRangeStaysInsideTheStream) {
  const std::int64_t duration = 6 * kSecond;
  const RangeCase cases[] = {
      {"neither given", -1, -1, 0, 0, 0, duration, nullptr},
      {"both inside", 2 * kSecond, 4 * kSecond, 0, 0, 2 * kSecond, 4 * kSecond, nullptr},
      {"margins widen", 2 * kSecond, 4 * kSecond, kSecond, kSecond, kSecond, 5 * kSecond, nullptr},
      {"margin before the start", kSecond / 2, -1, kSecond, 0, 0, duration, nullptr},
      {"IN past the end", 6 * kSecond, -1, 0, 0, 0, duration, L"in position is greater than duration"},
      {"OUT past the end", -1, 8 * kSecond, 0, 0, 0, duration, nullptr},
      {"OUT before the start", -1, -kSecond, 0, 0, 0, duration, L"out position is less than file begin"},
      {"OUT before IN", 5 * kSecond, 3 * kSecond, 0, 0, 0, duration, L"IN PTS is greater than OUT PTS"},
  };
  for (const DurationText text : {DurationText::Seconds, DurationText::Ticks})
    for (const RangeCase& c : cases)
      Check(c, [&](const CTeskLog& log, const RemuxEngineSettings& settings) {
        return ParseInOutOverDuration(log, settings, duration, text);
      });
}

TEST(ParseInOut, TheClosingLineShowsTheDurationInItsUnit) {
  auto logger = RecordingTeskLogger::Create();
  const RemuxEngineSettings settings;
  ParseInOutOverDuration(CTeskLog(logger.Get()), settings, 3 * kSecond / 2, DurationText::Seconds);
  ParseInOutOverDuration(CTeskLog(logger.Get()), settings, 3 * kSecond / 2, DurationText::Ticks);
  EXPECT_TRUE(logger->Contains(Level::Info, L"parse in/out done - duration : 1.500, IN : 0, OUT : 40500000"));
  EXPECT_TRUE(logger->Contains(Level::Info, L"parse in/out done - duration : 40500000, IN : 0, OUT : 40500000"));
}

}  // namespace
