/*
 * Expands a wide printf format into a wstring in one left-to-right pass. Ordinary text is copied;
 * for a conversion, ParseConversion splits it, any * arguments complete a Spec, and ArgumentOf
 * decides which type is read from the argument list. Numbers and pointers are printed by snprintf
 * through a rebuilt narrow format, while strings and characters become wide text and are padded
 * here. Arguments must be read in format order with their exact types, or later ones are misread.
 */
#include "platform/text/Format.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/text/FormatSpec.h"
#include "platform/text/Utf.h"

namespace platform {
namespace {

// How one conversion is printed: the parsed form, with a width or
// precision taken from the arguments filled in.
struct Spec {
  std::string flags;
  int width = -1;  // -1: none
  int precision = -1;
  bool leftAlign = false;
};

// The text of a %s argument. With a precision, the argument may be a
// character array without terminator: no more than that many characters are
// read, as Windows does.
std::wstring_view WideArgument(const wchar_t* text, int precision) {
  return precision < 0 ? std::wstring_view(text) : std::wstring_view(text, wcsnlen(text, precision));
}

// The text of a %S argument. The precision counts bytes of the argument, as
// on Windows; a UTF-8 sequence that it cuts is dropped whole.
std::wstring NarrowArgument(const char* text, int precision) {
  if (precision < 0) return Utf8ToWide(text);
  std::size_t length = strnlen(text, precision);
  // A full-length result means the precision, not a terminator, ended the text, so its last
  // sequence may be cut. With the bytes C3 A9 and precision 1, lead ends at index 0, C3 needs two
  // bytes, and length drops from 1 to 0.
  if (length == static_cast<std::size_t>(precision)) {
    auto isContinuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    std::size_t lead = length;
    while (lead > 0 && length - lead < 3 && isContinuation(lead - 1)) --lead;
    // lead is one past the candidate lead byte until the decrement makes it that byte's index. At
    // 0 there is no such byte and nothing is dropped.
    if (lead-- > 0) {
      const auto byte = static_cast<unsigned char>(text[lead]);
      const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length - lead < needed) length = lead;
    }
  }
  return Utf8ToWide(std::string_view(text, length));
}

// The C length modifier of a 32-bit integer conversion.
const char* CLength(FormatLength length) {
  // %ld and %I32d get no modifier: their argument is read as a 32-bit int, and an l would make
  // snprintf expect a long.
  return length == FormatLength::Short ? "h" : length == FormatLength::Char ? "hh" : "";
}

// The C format for one conversion with the given length modifier.
std::string CFormat(const Spec& spec, const char* lengthModifier, char conversion) {
  // Flag -, width 8, precision 3, ll and d give %-8.3lld. A negative precision is left out, which
  // means the same in C.
  std::string f(1, '%');
  f += spec.flags;
  if (spec.width >= 0) f += std::to_string(spec.width);
  if (spec.precision >= 0) {
    f += '.';
    f += std::to_string(spec.precision);
  }
  f += lengthModifier;
  f += conversion;
  return f;
}

// Value must have the type that cFormat names, since snprintf cannot check it. n leaves out the
// terminator, so up to 127 characters fit the small buffer; longer results are printed again into
// one of n + 1.
template <typename Value>
void AppendC(std::wstring& out, const std::string& cFormat, Value value) {
  char small[128];
  int n = std::snprintf(small, sizeof small, cFormat.c_str(), value);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.append(small, small + n);
    return;
  }
  std::string large(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(large.data(), large.size(), cFormat.c_str(), value);
  out.append(large.begin(), large.begin() + n);
}

void AppendPadded(std::wstring& out, std::wstring_view text, const Spec& spec) {
  if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
    text = text.substr(0, spec.precision);
  // The width is tested for being positive first, because -1 cast to size_t would be huge. Width 5
  // with two characters pads three spaces, even with the 0 flag.
  const std::size_t pad =
      spec.width > 0 && static_cast<std::size_t>(spec.width) > text.size() ? spec.width - text.size() : 0;
  if (!spec.leftAlign) out.append(pad, L' ');
  out.append(text);
  if (spec.leftAlign) out.append(pad, L' ');
}

}  // namespace

std::wstring format_detail::FormatWideArgs(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = FormatWideV(format, args);
  va_end(args);
  return text;
}

std::wstring FormatWideV(const wchar_t* format, va_list argsIn) {
  std::wstring out;
  if (!format) return out;
  va_list args;
  // Reading from a copy leaves the caller's list where it was; no return stands between this and
  // va_end.
  va_copy(args, argsIn);

  const std::wstring_view text(format);
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != L'%') {
      out += text[i++];
      continue;
    }
    const std::size_t start = i++;
    if (i < text.size() && text[i] == L'%') {
      out += L'%';
      ++i;
      continue;
    }

    const FormatConversion c = ParseConversion(text, i);
    i = c.end;
    Spec spec;
    for (const wchar_t flag : c.flags) spec.flags += static_cast<char>(flag);
    spec.leftAlign = c.flags.find(L'-') != std::wstring_view::npos;
    spec.width = c.width;
    spec.precision = c.precision;
    bool fits = c.fits;
    if (c.widthFromArgument) {
      spec.width = va_arg(args, int);
      // INT_MIN cannot be negated in an int, so the conversion is copied instead; -8 becomes left
      // alignment with width 8.
      if (spec.width == INT_MIN) {
        fits = false;
      } else if (spec.width < 0) {
        spec.leftAlign = true;
        spec.flags += '-';
        spec.width = -spec.width;
      }
    }
    if (c.precisionFromArgument) spec.precision = va_arg(args, int);

    const auto argument = ArgumentOf(c);
    // Only * arguments have been taken by now, just as WideFormatMatches counts them for an
    // unknown conversion.
    if (!c.conversion || !fits || !argument) {
      out.append(text.substr(start, i - start));
      continue;
    }
    const char conversion = static_cast<char>(c.conversion);
    switch (*argument) {
      case FormatArgument::Int32: {
        if (conversion == 'c' || conversion == 'C') {
          const int value = va_arg(args, int);
          const std::wstring character = IsNarrowCharacter(c) ? Utf8ToWide(std::string(1, static_cast<char>(value)))
                                                              : std::wstring(1, static_cast<wchar_t>(value));
          // A precision does not cut a character: %.0c still prints it.
          Spec padding = spec;
          padding.precision = -1;
          AppendPadded(out, character, padding);
        } else if (conversion == 'd' || conversion == 'i') {
          AppendC(out, CFormat(spec, CLength(c.length), conversion), va_arg(args, int));
        } else {
          AppendC(out, CFormat(spec, CLength(c.length), conversion), va_arg(args, unsigned int));
        }
        break;
      }
      case FormatArgument::Int64:
        if (conversion == 'd' || conversion == 'i')
          AppendC(out, CFormat(spec, "ll", conversion), va_arg(args, long long));
        else
          AppendC(out, CFormat(spec, "ll", conversion), va_arg(args, unsigned long long));
        break;
      case FormatArgument::LongDouble:
        AppendC(out, CFormat(spec, "L", conversion), va_arg(args, long double));
        break;
      case FormatArgument::Double:
        AppendC(out, CFormat(spec, "", conversion), va_arg(args, double));
        break;
      case FormatArgument::OtherPointer: {
        // Taken for %n as well, so that the next conversion reads its own argument.
        void* pointer = va_arg(args, void*);
        if (conversion == 'p') AppendC(out, CFormat(spec, "", 'p'), pointer);  // %n writes nothing
        break;
      }
      case FormatArgument::NarrowText: {
        const char* narrow = va_arg(args, const char*);
        AppendPadded(out, narrow ? NarrowArgument(narrow, spec.precision) : std::wstring(L"(null)"), spec);
        break;
      }
      case FormatArgument::WideText: {
        const wchar_t* wide = va_arg(args, const wchar_t*);
        AppendPadded(out, wide ? WideArgument(wide, spec.precision) : std::wstring_view(L"(null)"), spec);
        break;
      }
      case FormatArgument::Unsupported:
        break;
    }
  }
  va_end(args);
  return out;
}

}  // namespace platform
