/*
 * Reads a calendar file into memory and turns its lines into a list of events. Load drops the
 * result of an earlier read, cuts the bytes into lines and feeds them in order to TakeLine. That
 * method has two states: open_ is null outside an event and otherwise points to the newest entry
 * of events_, which the RRULE and DTSTART lines fill in. Rule parts are stored as plain text and
 * interpreted only when GetEventDays is called.
 */
#include "YolFileBrowser/viewrules/CIcsParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "YolFileBrowser/viewrules/IcsText.h"
#include "common/time/CivilDate.h"
#include "platform/text/Utf.h"

namespace {

// More skipped lines than this are only counted, so that a hostile file
// cannot flood the log.
constexpr std::size_t kLoggedSkips = 16;

// Owns one descriptor and closes it on every way out of ReadWholeFile; the -1 of a failed open is
// held but not closed. Copying is barred because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

// The whole file, or nullopt when it is no regular file, is over limit
// bytes or cannot be read.
std::optional<std::string> ReadWholeFile(const std::wstring& path, std::size_t limit) {
  // Without blocking, so that a FIFO in the file's place cannot stall the caller.
  const Descriptor file(open(platform::WideToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  // fstat asks about the file already open, so the checks and the reads concern the same file even
  // if the path is replaced meanwhile.
  if (file.Get() < 0 || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (static_cast<std::size_t>(status.st_size) > limit) return std::nullopt;
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(file.Get(), buffer, sizeof buffer);
    // A signal that interrupts the read is no failure; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    // The file may grow after the size was checked.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

}  // namespace

CIcsParser::CIcsParser(IJovLogWriter* log) : log_(log) {}

HRESULT CIcsParser::Load(const std::wstring& path) {
  // Cleared before the file is read, so a failed Load leaves no events rather than those of the
  // previous file.
  events_.clear();
  open_.reset();
  skippedLines_ = 0;
  eventsCapped_ = false;
  const std::optional<std::string> bytes = ReadWholeFile(path, kMaxFileBytes);
  if (!bytes) {
    log_.Error(L"ics file cannot be read : %s", path.c_str());
    return E_FAIL;
  }
  std::size_t lineNumber = 0;
  // For "A\r\nB" the first pass finds the line end at 2, drops the '\r' and takes "A"; the second
  // starts at 3, finds no '\n' and takes "B" up to the end of the bytes. A final line break adds
  // no empty line.
  for (std::size_t begin = 0; begin < bytes->size();) {
    std::size_t end = bytes->find('\n', begin);
    if (end == std::string::npos) end = bytes->size();
    std::size_t length = end - begin;
    if (length > 0 && (*bytes)[begin + length - 1] == '\r') --length;
    ++lineNumber;
    // Tested before substr, so an overlong line is never copied.
    if (length > kMaxLineBytes)
      SkipLine(lineNumber, L"too long");
    else
      // A line that is not taken is counted and skipped there.
      (void)TakeLine(bytes->substr(begin, length), lineNumber);
    begin = end + 1;
  }
  if (skippedLines_ > kLoggedSkips)
    log_.Warn(L"ics file %s : %d lines skipped", path.c_str(), static_cast<int>(skippedLines_));
  if (eventsCapped_) log_.Warn(L"ics file %s : events past %d ignored", path.c_str(), static_cast<int>(kMaxEvents));
  return S_OK;
}

void CIcsParser::SkipLine(std::size_t lineNumber, const wchar_t* reason) {
  // The count goes on after the messages stop; Load uses it for one closing line with the total.
  if (++skippedLines_ <= kLoggedSkips) log_.Warn(L"ics line %d skipped : %s", static_cast<int>(lineNumber), reason);
}

bool CIcsParser::TakeLine(const std::string& line, std::size_t lineNumber) {
  if (!open_) {
    if (!StartsWith(line, "BEGIN:VEVENT")) return true;
    if (events_.size() >= kMaxEvents) {
      // open_ stays null here, so the remaining lines of this event are passed over like text
      // outside any event.
      eventsCapped_ = true;
      return true;
    }
    open_ = std::make_shared<_CALENDER_EVENT>();
    // Listed before its lines are read, so an event counts even when its END line is missing or
    // one of its lines is refused.
    events_.push_back(open_);
    return true;
  }
  if (StartsWith(line, "END:VEVENT")) {
    open_.reset();
    return true;
  }
  const bool rule = StartsWith(line, "RRULE");
  if (!rule && !StartsWith(line, "DTSTART")) return true;
  const std::wstring wide = platform::Utf8ToWide(line);
  if (rule ? ParseRRule(wide, *open_) : ParseDtStart(wide, *open_)) return true;
  SkipLine(lineNumber, rule ? L"rule not read" : L"start date not read");
  return false;
}

bool CIcsParser::ParseRRule(const std::wstring& line, _CALENDER_EVENT& event) const {
  const std::vector<std::wstring_view> tokens = SplitIcsText(line, L":;");
  if (tokens.empty() || tokens.front() != L"RRULE") return false;
  // The parts are copied into strings because the tokens are views into the line, which does not
  // outlive TakeLine. "RRULE:FREQ=YEARLY;BYMONTH=1" gives the pairs (FREQ, YEARLY) and (BYMONTH,
  // 1).
  std::vector<std::pair<std::wstring, std::wstring>> parts;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::vector<std::wstring_view> nameValue = SplitIcsText(tokens[i], L"=");
    if (nameValue.size() >= 2) parts.emplace_back(nameValue[0], nameValue[1]);
  }
  // The limit covers all RRULE lines of the event together, and a line is taken whole or not at
  // all: with 30 parts held, a line with 3 more adds none.
  if (event.ruleParts.size() + parts.size() > kMaxRuleParts) return false;
  event.ruleParts.insert(event.ruleParts.end(), parts.begin(), parts.end());
  return true;
}

// The first 8-character value after the property name is the date; a date
// with a time of day (15 or 16 characters) is not taken.
bool CIcsParser::ParseDtStart(const std::wstring& line, _CALENDER_EVENT& event) const {
  const std::vector<std::wstring_view> tokens = SplitIcsText(line, L":;");
  if (tokens.empty() || tokens.front() != L"DTSTART") return false;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    // Parameters of another length are passed over: in "DTSTART;VALUE=DATE:20240101" the 10
    // characters of "VALUE=DATE" are skipped and the next token gives 2024, 1, 1.
    if (tokens[i].size() != 8) continue;
    const std::optional<int> year = IcsDigits(tokens[i].substr(0, 4));
    const std::optional<int> month = IcsDigits(tokens[i].substr(4, 2));
    const std::optional<int> day = IcsDigits(tokens[i].substr(6, 2));
    // The first token of 8 characters decides; if it is no real date the line is refused without
    // trying later tokens.
    if (!year || !month || !day || !civil::IsCalendarDate(*year, *month, *day)) return false;
    event.start = Date{*year, *month, *day};
    return true;
  }
  return false;
}
