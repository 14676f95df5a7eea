/*
 * Converts the text of preset elements into numbers, bit rates, strings and pairs, and refuses
 * values outside their limits. Numbers go through ParseNumber, which works in 64 bits and
 * saturates, so the range checks see a huge number as too large and not as a wrapped one. Fields
 * are written only after their value has passed, so a refusal leaves them unchanged. Missing text
 * also changes nothing, except that a bit rate becomes 0.
 */
#include "JovExEncode/presetfile/PresetValues.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/text/Utf.h"

namespace presetfile {
namespace {

// Far beyond any 32-bit value, so that saturation keeps a value's side.
constexpr std::int64_t kSaturation = std::int64_t{1} << 40;

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

INT Saturate32(std::int64_t value) {
  return static_cast<INT>(
      std::clamp<std::int64_t>(value, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max()));
}

std::optional<std::int64_t> NumberOf(const tinyxml2::XMLElement& element) { return ParseNumber(element.GetText()); }

}  // namespace

bool NameIs(const tinyxml2::XMLElement& element, std::string_view name) {
  const std::string_view actual = element.Name();
  return actual.size() == name.size() && std::equal(actual.begin(), actual.end(), name.begin(),
                                                    [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

std::optional<std::int64_t> ParseNumber(const char* text) {
  if (!text) return std::nullopt;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  // The sign is consumed as it is tested. Only one is accepted and a digit must follow, so "-" and
  // "+-5" give no number, while "12.5" gives 12 because reading stops at the point.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (*text < '0' || *text > '9') return std::nullopt;
  std::int64_t value = 0;
  // Clamping at each digit keeps the intermediate value at no more than 2^40 * 10 + 9, far below
  // the 64-bit limit, however many digits follow. The sign is applied afterwards, so both
  // directions saturate alike.
  for (; *text >= '0' && *text <= '9'; ++text) value = std::min(value * 10 + (*text - '0'), kSaturation);
  return negative ? -value : value;
}

void ReadNumber(const tinyxml2::XMLElement& element, INT& field) {
  if (const auto number = NumberOf(element)) field = Saturate32(*number);
}

HRESULT RefuseValue(ITeskLogger& log, const char* element, std::int64_t value) {
  log.ErrorLog(L"encoder format invalid : %S out of range : %I64d", element, static_cast<long long>(value));
  return E_FAIL;
}

HRESULT ReadNumberInRange(ITeskLogger& log, const tinyxml2::XMLElement& element, INT& field, INT low, INT high,
                          bool keepAllowed) {
  const auto number = NumberOf(element);
  if (!number) return S_OK;
  if ((*number < low || *number > high) && !(keepAllowed && *number == -1))
    return RefuseValue(log, element.Name(), *number);
  // The cast loses nothing, since the number now lies between two INT bounds or is -1.
  field = static_cast<INT>(*number);
  return S_OK;
}

HRESULT ReadKilobits(ITeskLogger& log, const tinyxml2::XMLElement& element, INT& field) {
  // The limit is 2147483 kilobits, stored as 2147483000; one more would need 2147484000, above the
  // INT maximum of 2147483647.
  constexpr std::int64_t kMostKilobits = std::numeric_limits<INT>::max() / 1000;
  const std::int64_t kilobits = NumberOf(element).value_or(0);
  if (kilobits < 0 || kilobits > kMostKilobits) return RefuseValue(log, element.Name(), kilobits);
  field = static_cast<INT>(kilobits * 1000);
  return S_OK;
}

HRESULT ReadText(ITeskLogger& log, const tinyxml2::XMLElement& element, wchar_t* field, int capacity) {
  const char* text = element.GetText();
  if (!text) return S_OK;
  const std::wstring wide = platform::Utf8ToWide(text);
  // The length is counted in wide units after conversion, and equality is refused too because the
  // terminator needs a place: a capacity of 16 takes at most 15 units.
  if (wide.size() >= static_cast<std::size_t>(capacity)) {
    log.ErrorLog(L"encoder format invalid : %S too long : %s", element.Name(), wide.c_str());
    return E_FAIL;
  }
  std::copy(wide.begin(), wide.end(), field);
  field[wide.size()] = L'\0';
  return S_OK;
}

HRESULT ReadFileExt(ITeskLogger& log, const tinyxml2::XMLElement& element, wchar_t* field, int capacity) {
  const char* text = element.GetText();
  if (!text) return S_OK;
  const std::wstring wide = platform::Utf8ToWide(text);
  // ".mp4" and ".tar.gz" pass, while "mp4", "." and "..mp4" do not. The size test comes first so
  // that wide[1] exists when it is examined.
  const bool plain =
      wide.size() >= 2 && wide[0] == L'.' && wide[1] != L'.' && std::none_of(wide.begin(), wide.end(), [](wchar_t c) {
        return c < 0x20 || c == 0x7F || c == L'/' || c == L'\\' || c == L':';
      });
  if (!plain) {
    log.ErrorLog(L"encoder format invalid : %S is not a file extension : %s", element.Name(), wide.c_str());
    return E_FAIL;
  }
  return ReadText(log, element, field, capacity);
}

HRESULT ReadPair(ITeskLogger& log, const tinyxml2::XMLElement& element, const char* firstName, const char* secondName,
                 INT& first, INT& second, INT low, INT high) {
  const auto* firstElement = element.FirstChildElement(firstName);
  const auto* secondElement = element.FirstChildElement(secondName);
  if (!firstElement || !secondElement) return S_OK;
  const auto firstValue = NumberOf(*firstElement);
  const auto secondValue = NumberOf(*secondElement);
  // This test precedes the range checks, so -1 in either child leaves both fields alone whatever
  // the other holds: 1920 with -1 changes nothing and is no error.
  if (!firstValue || !secondValue || *firstValue == -1 || *secondValue == -1) return S_OK;
  if (*firstValue < low || *firstValue > high) return RefuseValue(log, firstName, *firstValue);
  if (*secondValue < low || *secondValue > high) return RefuseValue(log, secondName, *secondValue);
  // Both values have been checked before either field is written, so a refusal cannot leave half a
  // pair behind.
  first = static_cast<INT>(*firstValue);
  second = static_cast<INT>(*secondValue);
  return S_OK;
}

}  // namespace presetfile
