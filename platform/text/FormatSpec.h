#pragma once
// The parse of one conversion of a wide format with its Windows meaning,
// shared by the formatter and the compile-time check of its arguments, so
// that the two cannot disagree on what a format consumes.

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The kind of argument a conversion takes.
enum class FormatArgument { Int32, Int64, Double, LongDouble, WideText, NarrowText, OtherPointer, Unsupported };

enum class FormatLength {
  None,
  Char,          // hh
  Short,         // h, which also makes %s and %c narrow
  Long,          // l, w: 32 bits as on Windows, and makes %S and %C wide
  Int32,         // I32
  Int64,         // I64, ll, j
  PointerSized,  // I, z, t
  LongDouble,    // L
};

struct FormatConversion {
  std::wstring_view flags;
  bool widthFromArgument = false;  // *
  int width = -1;                  // -1: none
  bool precisionFromArgument = false;
  int precision = -1;
  bool fits = true;  // a literal width and precision fit an int
  FormatLength length = FormatLength::None;
  wchar_t conversion = 0;  // 0: the format ends inside the conversion
  std::size_t end = 0;     // the index after the conversion
};

namespace format_spec {

constexpr bool IsFlag(wchar_t c) { return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0'; }

// Reads the digits at i; false when the number does not fit an int.
[[nodiscard]] constexpr bool ReadNumber(std::wstring_view format, std::size_t& i, int& value) {
  long long number = 0;
  bool fits = true;
  for (; i < format.size() && format[i] >= L'0' && format[i] <= L'9'; ++i) {
    number = number * 10 + (format[i] - L'0');
    if (number > 0x7FFFFFFF) fits = false, number = 0x7FFFFFFF;
  }
  value = static_cast<int>(number);
  return fits;
}

struct LengthPrefix {
  std::wstring_view text;
  FormatLength length;
};

constexpr LengthPrefix kLengthPrefixes[] = {
    {L"I64", FormatLength::Int64}, {L"I32", FormatLength::Int32},      {L"I", FormatLength::PointerSized},
    {L"hh", FormatLength::Char},   {L"h", FormatLength::Short},        {L"ll", FormatLength::Int64},
    {L"l", FormatLength::Long},    {L"w", FormatLength::Long},         {L"L", FormatLength::LongDouble},
    {L"j", FormatLength::Int64},   {L"z", FormatLength::PointerSized}, {L"t", FormatLength::PointerSized},
};

}  // namespace format_spec

// Parses the conversion whose '%' stands just before start ("%%" is the
// caller's to handle).
constexpr FormatConversion ParseConversion(std::wstring_view format, std::size_t start) {
  using namespace format_spec;
  FormatConversion c;
  std::size_t i = start;
  while (i < format.size() && IsFlag(format[i])) ++i;
  c.flags = format.substr(start, i - start);
  if (i < format.size() && format[i] == L'*') {
    c.widthFromArgument = true, ++i;
  } else if (i < format.size() && format[i] >= L'0' && format[i] <= L'9') {
    c.fits = ReadNumber(format, i, c.width);
  }
  if (i < format.size() && format[i] == L'.') {
    ++i;
    c.precision = 0;
    if (i < format.size() && format[i] == L'*') {
      c.precisionFromArgument = true, ++i;
    } else {
      c.fits = ReadNumber(format, i, c.precision) && c.fits;
    }
  }
  for (const LengthPrefix& prefix : kLengthPrefixes) {
    if (format.substr(i).starts_with(prefix.text)) {
      c.length = prefix.length;
      i += prefix.text.size();
      break;
    }
  }
  if (i < format.size()) c.conversion = format[i++];
  c.end = i;
  return c;
}

// What the conversion itself consumes after any * arguments (each an int);
// nothing for an unknown or cut conversion, which is copied as it stands.
constexpr std::optional<FormatArgument> ArgumentOf(const FormatConversion& c) {
  switch (c.conversion) {
    case L'd':
    case L'i':
    case L'u':
    case L'o':
    case L'x':
    case L'X':
      return c.length == FormatLength::Int64 || c.length == FormatLength::PointerSized ? FormatArgument::Int64
                                                                                       : FormatArgument::Int32;
    case L'f':
    case L'F':
    case L'e':
    case L'E':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
      return c.length == FormatLength::LongDouble ? FormatArgument::LongDouble : FormatArgument::Double;
    case L'p':
    case L'n':
      return FormatArgument::OtherPointer;
    case L's':
    case L'S':
      return c.length == FormatLength::Short || (c.conversion == L'S' && c.length != FormatLength::Long)
                 ? FormatArgument::NarrowText
                 : FormatArgument::WideText;
    case L'c':
    case L'C':
      return FormatArgument::Int32;
    default:
      return std::nullopt;
  }
}

// %c and %C: whether the character is a narrow one.
constexpr bool IsNarrowCharacter(const FormatConversion& c) {
  return c.length == FormatLength::Short || (c.conversion == L'C' && c.length != FormatLength::Long);
}

}  // namespace platform
