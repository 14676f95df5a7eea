/*
 * Fills the SDK's callback table with static hooks that find their bridge through the context
 * pointer, format the message into a single line of text and log it. Errors, progress and status
 * go straight to a fixed level, while Warning and Information first choose one from the text and
 * the quiet flag. The bridge's own members are const after construction, which lets hooks run on
 * several threads without a lock.
 */
#include "common/codecsdk/CMcCallbackBridge.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <regex>
#include <string>
#include <string_view>

#include "platform/text/Utf.h"

namespace {

// Messages the SDK repeats in normal operation; they carry nothing for the user.
constexpr std::wstring_view kHarmlessWarnings[] = {
    L"M104:Video EB underflow at pack",
    L"SPS contains VUI parameters with colour_primaries equal to 9, 11 and 12 which are intended to be used for 10 "
    L"bit colour conversion. BT.709 will be used instead.",
    L"SPS contains VUI parameters with matrix_coefficients equal to 9, 10, 11 and 14 which are intended to be used "
    L"for 10 bit colour conversion. BT.709 will be used instead.",
    L"Color primaries (9), transfer characteristics",
};
constexpr std::wstring_view kMuxBlocking = L"MPEG2Mux WAP blocking stream";
constexpr std::wstring_view kConverterReinitialised = L"The color space converter is reinitialized.";
constexpr int kMillisecondsPerSecond = 1000;

// The SDK's message as one line of text.
std::wstring MessageText(const char* format, va_list args) {
  // Formats in two passes, the first to measure and the second to write, so a message is not cut
  // at a fixed buffer size. A null format, a formatting error or an empty message gives an empty
  // text.
  if (!format) return {};
  // vsnprintf uses up the list it is given, so the measuring pass works on a copy and args stays
  // fresh for the second.
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  // The extra character is room for the terminating null: a message of 3 characters needs a buffer
  // of 4, which is cut back to 3 afterwards.
  std::string narrow(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(narrow.data(), narrow.size(), format, args);
  narrow.resize(static_cast<std::size_t>(length));
  std::wstring text;
  // Line breaks are removed, not replaced by spaces: "a\r\nb" becomes "ab".
  for (const wchar_t c : platform::Utf8ToWide(narrow))
    if (c != L'\r' && c != L'\n') text += c;
  return text;
}

// Matches anywhere in the text and is case-sensitive, so a listed fragment is recognised whatever
// the SDK puts before or after it.
bool Contains(const std::wstring& text, std::wstring_view part) { return text.find(part) != std::wstring::npos; }

// The multiplexer reports how long it blocked; only whole seconds are worth a line.
bool IsFractionalBlockingReport(const std::wstring& text) {
  if (!Contains(text, kMuxBlocking)) return false;
  try {
    // Static, so the pattern is compiled once and not per message. The closing word boundary keeps
    // a word that merely begins with "ms" from counting as the unit.
    static const std::wregex kMilliseconds(LR"(\b(\d+)\s*ms\b)");
    std::wsmatch match;
    // A blocking report without a millisecond figure is not fractional and is logged as a warning.
    if (!std::regex_search(text, match, kMilliseconds)) return false;
    const int milliseconds = std::stoi(match[1].str());
    // 2000 ms leaves no remainder and is logged; 1500 ms leaves 500 and is dropped.
    return milliseconds % kMillisecondsPerSecond != 0;
  } catch (const std::exception&) {
    return false;  // a figure too large to read is logged like any other warning
  }
}

CMcCallbackBridge* Bridge(void* context) { return static_cast<CMcCallbackBridge*>(context); }

}  // namespace

CMcCallbackBridge::CMcCallbackBridge(IRovaLogger* logger, bool quiet) : log_(logger), quiet_(quiet) {
  // Stored as a pointer to this class, because Bridge casts the void pointer straight back to it;
  // the base table may lie at a different address within the object.
  context = this;
  err_printf = &ErrPrintf;
  prg_printf = &PrgPrintf;
  wrn_printf = &WrnPrintf;
  inf_printf = &InfPrintf;
  stat_printf = &StatPrintf;
  reserved = &Reserved;
}

void CMcCallbackBridge::Warning(const std::wstring& text) const {
  bool lower = quiet_;
  for (const std::wstring_view harmless : kHarmlessWarnings) {
    // One matching fragment is enough to lower the message to the debug level.
    if (Contains(text, harmless)) {
      lower = true;
      break;
    }
  }
  // A fractional blocking report is dropped altogether, not lowered, whether or not the bridge is
  // quiet.
  if (IsFractionalBlockingReport(text)) return;
  if (lower)
    log_.Debug(L"wrn_printf : %s", text.c_str());
  else
    log_.Warn(L"wrn_printf : %s", text.c_str());
}

void CMcCallbackBridge::Information(const std::wstring& text) const {
  if (quiet_ || Contains(text, kConverterReinitialised))
    log_.Debug(L"inf_printf : %s", text.c_str());
  else
    log_.Info(L"inf_printf : %s", text.c_str());
}

// The hooks run inside the SDK: nothing may escape them.
int CMcCallbackBridge::ErrPrintf(void* context, const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    const std::wstring text = MessageText(format, args);
    Bridge(context)->log_.Error(L"err_printf : %s", text.c_str());
  } catch (...) {
  }
  // Stands after the catch so that it also runs when formatting or logging threw.
  va_end(args);
  return 0;
}

// The percentage is ignored; only the message text reaches the log.
int CMcCallbackBridge::PrgPrintf(void* context, int /*percent*/, const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    const std::wstring text = MessageText(format, args);
    Bridge(context)->log_.Info(L"prg_printf : %s", text.c_str());
  } catch (...) {
  }
  va_end(args);
  return 0;
}

int CMcCallbackBridge::WrnPrintf(void* context, const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    // The text is formatted before Warning is entered, so its matching sees the message with the
    // arguments filled in and the line breaks gone.
    Bridge(context)->Warning(MessageText(format, args));
  } catch (...) {
  }
  va_end(args);
  return 0;
}

int CMcCallbackBridge::InfPrintf(void* context, const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    Bridge(context)->Information(MessageText(format, args));
  } catch (...) {
  }
  va_end(args);
  return 0;
}

int CMcCallbackBridge::StatPrintf(void* context, const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    const std::wstring text = MessageText(format, args);
    Bridge(context)->log_.Info(L"stat_printf : %s", text.c_str());
  } catch (...) {
  }
  va_end(args);
  return 0;
}

// Gives the table's reserved entry a function that does nothing and returns 0, as the other hooks
// do.
int CMcCallbackBridge::Reserved(void* /*context*/) { return 0; }
