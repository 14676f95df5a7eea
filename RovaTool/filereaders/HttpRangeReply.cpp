/*
 * Takes a Content-Range value apart from left to right and compares it with what was asked for.
 * The helpers shorten the text as they match, so each step starts where the one before it stopped.
 * A refusal comes back as a fixed message.
 */
#include "RovaTool/filereaders/HttpRangeReply.h"

#include <strings.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace {

struct ContentRange {
  INT64 first;
  INT64 last;
  std::optional<INT64> complete;  // absent for "*"
};

[[nodiscard]] bool TakeNumber(std::string_view& text, INT64& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports a number past 64 bits as an error but accepts a minus sign, hence the test
  // for values below 0.
  if (error != std::errc() || value < 0) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

[[nodiscard]] bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<ContentRange> ParseContentRange(std::string_view text) {
  constexpr std::string_view kUnit = "bytes ";
  if (text.size() < kUnit.size() || strncasecmp(text.data(), kUnit.data(), kUnit.size()) != 0) return std::nullopt;
  text.remove_prefix(kUnit.size());
  ContentRange range{};
  if (!TakeNumber(text, range.first) || !TakeChar(text, '-') || !TakeNumber(text, range.last) ||
      range.last < range.first || !TakeChar(text, '/')) {
    return std::nullopt;
  }
  if (text == "*") return range;
  INT64 complete = 0;
  // Positions count from 0, so 1024 is the smallest complete size that fits a last of 1023.
  if (!TakeNumber(text, complete) || !text.empty() || complete <= range.last) return std::nullopt;
  range.complete = complete;
  return range;
}

}  // namespace

const wchar_t* RangeReplyRefusal(const char* contentRange, const char* contentEncoding, INT64 start, INT64 knownSize) {
  if (contentEncoding && strcasecmp(contentEncoding, "identity") != 0) return L"the reply is encoded";
  if (!contentRange) return L"the reply names no range";
  const std::optional<ContentRange> range = ParseContentRange(contentRange);
  if (!range) return L"the reply names no readable range";
  if (range->first != start) return L"the reply begins elsewhere";
  if (range->complete && knownSize >= 0 && *range->complete != knownSize)
    return L"the reply gives the resource another size";
  return nullptr;
}
