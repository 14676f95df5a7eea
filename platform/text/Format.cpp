#include "platform/text/Format.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/text/Utf.h"

namespace platform {
namespace {

enum class Length { None, Char, Short, Long, LongLong, Int32, Pointer, LongDouble, IntMax, Size, PtrDiff };

struct Spec {
  std::string flags;
  int width = -1;  // -1: none
  int precision = -1;
  Length length = Length::None;
  bool leftAlign = false;
};

bool IsFlag(wchar_t c) { return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0'; }

// Reads the digits at p; false when the number does not fit an int.
bool ReadNumber(const wchar_t*& p, int& value) {
  bool fits = true;
  value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    const int digit = *p - L'0';
    if (value > (INT_MAX - digit) / 10) fits = false;
    if (fits) value = value * 10 + digit;
  }
  return fits;
}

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
  if (length == static_cast<std::size_t>(precision)) {
    auto isContinuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    std::size_t lead = length;
    while (lead > 0 && length - lead < 3 && isContinuation(lead - 1)) --lead;
    if (lead-- > 0) {
      const auto byte = static_cast<unsigned char>(text[lead]);
      const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length - lead < needed) length = lead;
    }
  }
  return Utf8ToWide(std::string_view(text, length));
}

// The C format for one conversion with the given length modifier.
std::string CFormat(const Spec& spec, const char* lengthModifier, char conversion) {
  std::string f = "%" + spec.flags;
  if (spec.width >= 0) f += std::to_string(spec.width);
  if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
  f += lengthModifier;
  f += conversion;
  return f;
}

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
  va_copy(args, argsIn);

  for (const wchar_t* p = format; *p;) {
    if (*p != L'%') {
      out += *p++;
      continue;
    }
    const wchar_t* start = p++;
    if (*p == L'%') {
      out += L'%';
      ++p;
      continue;
    }

    Spec spec;
    bool fits = true;  // width and precision fit an int
    for (; IsFlag(*p); ++p) {
      if (*p == L'-') spec.leftAlign = true;
      spec.flags += static_cast<char>(*p);
    }
    if (*p == L'*') {
      spec.width = va_arg(args, int);
      if (spec.width == INT_MIN) {
        fits = false;
      } else if (spec.width < 0) {
        spec.leftAlign = true;
        spec.flags += '-';
        spec.width = -spec.width;
      }
      ++p;
    } else if (*p >= L'0' && *p <= L'9') {
      fits = ReadNumber(p, spec.width);
    }
    if (*p == L'.') {
      ++p;
      spec.precision = 0;
      if (*p == L'*') {
        spec.precision = va_arg(args, int);
        ++p;
      } else {
        fits = ReadNumber(p, spec.precision) && fits;
      }
    }

    bool narrowText = false;  // %hs, %hc
    bool wideText = false;    // %ls, %ws, %lc, %wc
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
      spec.length = Length::LongLong, p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
      spec.length = Length::Int32, p += 3;
    } else if (p[0] == L'I') {
      spec.length = Length::Pointer, p += 1;
    } else if (p[0] == L'h' && p[1] == L'h') {
      spec.length = Length::Char, p += 2;
    } else if (p[0] == L'h') {
      spec.length = Length::Short, narrowText = true, p += 1;
    } else if (p[0] == L'l' && p[1] == L'l') {
      spec.length = Length::LongLong, p += 2;
    } else if (p[0] == L'l' || p[0] == L'w') {
      spec.length = Length::Long, wideText = true, p += 1;
    } else if (p[0] == L'L') {
      spec.length = Length::LongDouble, p += 1;
    } else if (p[0] == L'j') {
      spec.length = Length::IntMax, p += 1;
    } else if (p[0] == L'z') {
      spec.length = Length::Size, p += 1;
    } else if (p[0] == L't') {
      spec.length = Length::PtrDiff, p += 1;
    }

    const wchar_t conversion = *p;
    if (!conversion) {
      out.append(start, p);
      break;
    }
    ++p;
    if (!fits) {
      out.append(start, p);
      continue;
    }

    switch (conversion) {
      case L'd':
      case L'i':
      case L'u':
      case L'o':
      case L'x':
      case L'X': {
        const char c = static_cast<char>(conversion);
        const bool isSigned = c == 'd' || c == 'i';
        switch (spec.length) {
          case Length::LongLong:
          case Length::IntMax:
            if (isSigned)
              AppendC(out, CFormat(spec, "ll", c), va_arg(args, long long));
            else
              AppendC(out, CFormat(spec, "ll", c), va_arg(args, unsigned long long));
            break;
          case Length::Pointer:
          case Length::Size:
          case Length::PtrDiff:
            if (isSigned)
              AppendC(out, CFormat(spec, "ll", c), static_cast<long long>(va_arg(args, std::intptr_t)));
            else
              AppendC(out, CFormat(spec, "ll", c), static_cast<unsigned long long>(va_arg(args, std::uintptr_t)));
            break;
          case Length::Short:
            AppendC(out, CFormat(spec, "h", c), va_arg(args, int));
            break;
          case Length::Char:
            AppendC(out, CFormat(spec, "hh", c), va_arg(args, int));
            break;
          default:  // int, and Windows long, which is 32 bits (LONG, DWORD)
            if (isSigned)
              AppendC(out, CFormat(spec, "", c), va_arg(args, int));
            else
              AppendC(out, CFormat(spec, "", c), va_arg(args, unsigned int));
        }
        break;
      }
      case L'f':
      case L'F':
      case L'e':
      case L'E':
      case L'g':
      case L'G':
      case L'a':
      case L'A':
        if (spec.length == Length::LongDouble)
          AppendC(out, CFormat(spec, "L", static_cast<char>(conversion)), va_arg(args, long double));
        else
          AppendC(out, CFormat(spec, "", static_cast<char>(conversion)), va_arg(args, double));
        break;
      case L'p':
        AppendC(out, CFormat(spec, "", 'p'), va_arg(args, void*));
        break;
      case L's':
      case L'S': {
        const bool narrow = narrowText || (conversion == L'S' && !wideText);
        if (narrow) {
          const char* text = va_arg(args, const char*);
          AppendPadded(out, text ? NarrowArgument(text, spec.precision) : std::wstring(L"(null)"), spec);
        } else {
          const wchar_t* text = va_arg(args, const wchar_t*);
          AppendPadded(out, text ? WideArgument(text, spec.precision) : std::wstring_view(L"(null)"), spec);
        }
        break;
      }
      case L'c':
      case L'C': {
        const bool narrow = narrowText || (conversion == L'C' && !wideText);
        const int value = va_arg(args, int);
        const std::wstring text = narrow ? Utf8ToWide(std::string(1, static_cast<char>(value)))
                                         : std::wstring(1, static_cast<wchar_t>(value));
        Spec padding = spec;
        padding.precision = -1;
        AppendPadded(out, text, padding);
        break;
      }
      case L'n':
        (void)va_arg(args, void*);
        break;
      default:
        out.append(start, p);
    }
  }
  va_end(args);
  return out;
}

}  // namespace platform
