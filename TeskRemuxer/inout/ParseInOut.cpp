/*
 * Both functions start from the whole stream, move the start to IN less its margin, then the stop
 * to OUT plus its margin, and go back to the whole stream if nothing lies between. An edge outside
 * the stream leaves that end where it was. IN must come first: its step rewrites the stop, which
 * the OUT step then replaces while carrying start and fromIn over.
 */
#include "TeskRemuxer/inout/ParseInOut.h"

namespace {
constexpr double kTicksPerSecond = 27'000'000.0;
}  // namespace

RemuxRange ParseInOutFromBegin(const CTeskLog& log, const RemuxEngineSettings& settings, std::int64_t begin,
                               std::int64_t end) {
  RemuxRange range{begin, end};
  if (settings.in != -1) {
    // With begin 1000, end 5000, IN 300 and margin 100, d is 200 and the run starts at 1200 with
    // fromIn set. A d of 0 starts at begin with fromIn false; a margin larger than IN makes d
    // negative and keeps begin without a warning.
    const std::int64_t d = settings.in - settings.inMargin;
    if (d >= 0 && d < end - begin)
      range = {begin + d, end, false, d > 0};
    else if (d >= end - begin)
      log.Warn(L"in position is greater than file end - IN : %I64d, file begin : %I64d, file end : %I64d", settings.in,
               begin, end);
  }
  if (settings.out != -1) {
    // With begin 1000, end 5000, OUT 2000 and margin 500, the stop is 3500 and cut is set. An e of
    // exactly 4000 still sets cut; anything larger keeps the stream's end, uncut and without a
    // warning.
    const std::int64_t e = settings.out + settings.outMargin;
    if (e < 0)
      log.Warn(L"out position is less than file start - OUT : %I64d, file begin : %I64d, file end : %I64d",
               settings.out, begin, end);
    else if (e <= end - begin)
      range = {range.start, begin + e, true, range.fromIn};
  }
  if (range.start >= range.stop) {
    log.Warn(L"IN PTS is greater than OUT PTS - IN : %I64d, OUT : %I64d, file end : %I64d", range.start, range.stop,
             end);
    // The new range also clears cut and fromIn through their defaults. An empty stream ends up
    // here too and comes back with start equal to stop.
    range = {begin, end};
  }
  log.Info(L"parse in/out done - file begin : %I64d, file last : %I64d, IN : %I64d, OUT : %I64d", begin, end,
           range.start, range.stop);
  return range;
}

RemuxRange ParseInOutOverDuration(const CTeskLog& log, const RemuxEngineSettings& settings, std::int64_t duration,
                                  DurationText text) {
  RemuxRange range{0, duration};
  if (settings.in != -1 && settings.in - settings.inMargin >= 0) {
    if (settings.in - settings.inMargin >= duration)
      log.Warn(L"in position is greater than duration - IN : %I64d, duration : %I64d", settings.in, duration);
    else
      range = {settings.in - settings.inMargin, duration, false, settings.in - settings.inMargin > 0};
  }
  if (settings.out != -1) {
    const std::int64_t e = settings.out + settings.outMargin;
    if (e < 0)
      log.Warn(L"out position is less than file begin - OUT : %I64d", settings.out);
    else if (e <= duration)
      range = {range.start, e, true, range.fromIn};
  }
  // A stop before the start would write next to nothing and still report
  // the run done: the whole stream is taken, as over a begin.
  if (range.start >= range.stop) {
    log.Warn(L"IN PTS is greater than OUT PTS - IN : %I64d, OUT : %I64d, file end : %I64d", range.start, range.stop,
             duration);
    range = {0, duration};
  }
  // The choice affects only this log line: 27,000,000 ticks print as 1.000 in seconds form.
  if (text == DurationText::Seconds)
    log.Info(L"parse in/out done - duration : %.3f, IN : %I64d, OUT : %I64d",
             static_cast<double>(duration) / kTicksPerSecond, range.start, range.stop);
  else
    log.Info(L"parse in/out done - duration : %I64d, IN : %I64d, OUT : %I64d", duration, range.start, range.stop);
  return range;
}
