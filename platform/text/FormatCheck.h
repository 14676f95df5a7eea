#pragma once
// A compile-time check of wide-format arguments. The compiler checks only
// narrow printf formats, and the Windows meaning of %s (wide) and %S
// (narrow) is the opposite of C's for wide formats, so a narrow string given
// for %s would print garbage or crash at run time. WideFormat<Args...> takes
// the format literal and refuses, at compile time, one whose conversions do
// not match the kinds of the arguments:
//
//   template <typename... Args>
//   void Info(platform::WideFormat<Args...> format, Args... args);
//
// The parser follows FormatWideV conversion for conversion. Signedness is
// not checked (a DWORD for %d is common and harmless); width and kind are.

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace platform {

enum class FormatArgument { Int32, Int64, Double, LongDouble, WideText, NarrowText, OtherPointer, Unsupported };

template <typename T>
constexpr FormatArgument FormatArgumentOf() {
  using V = std::remove_cv_t<std::decay_t<T>>;
  if constexpr (std::is_same_v<V, wchar_t*> || std::is_same_v<V, const wchar_t*>) {
    return FormatArgument::WideText;
  } else if constexpr (std::is_same_v<V, char*> || std::is_same_v<V, const char*>) {
    return FormatArgument::NarrowText;
  } else if constexpr (std::is_pointer_v<V> || std::is_null_pointer_v<V>) {
    return FormatArgument::OtherPointer;
  } else if constexpr (std::is_same_v<V, long double>) {
    return FormatArgument::LongDouble;
  } else if constexpr (std::is_floating_point_v<V>) {
    return FormatArgument::Double;
  } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
    return sizeof(V) <= 4   ? FormatArgument::Int32
           : sizeof(V) == 8 ? FormatArgument::Int64
                            : FormatArgument::Unsupported;
  } else {
    return FormatArgument::Unsupported;
  }
}

namespace format_check {

constexpr bool IsFlag(wchar_t c) { return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0'; }
constexpr bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
constexpr bool IsPointer(FormatArgument a) {
  return a == FormatArgument::WideText || a == FormatArgument::NarrowText || a == FormatArgument::OtherPointer;
}

// Reads a width or precision; false when it does not fit an int (the
// formatter would then copy the conversion and consume nothing).
constexpr bool SkipNumber(std::wstring_view format, std::size_t& i) {
  long long value = 0;
  for (; i < format.size() && IsDigit(format[i]); ++i) {
    value = value * 10 + (format[i] - L'0');
    if (value > 0x7FFFFFFF) return false;
  }
  return true;
}

}  // namespace format_check

// True when the arguments, in order, are what format consumes.
constexpr bool WideFormatMatches(std::wstring_view format, const FormatArgument* args, std::size_t count) {
  using namespace format_check;
  std::size_t next = 0;
  auto take = [&](auto accepts) {
    if (next >= count) return false;
    return accepts(args[next++]);
  };
  auto int32 = [](FormatArgument a) { return a == FormatArgument::Int32; };

  for (std::size_t i = 0; i < format.size();) {
    if (format[i++] != L'%') continue;
    if (i < format.size() && format[i] == L'%') {
      ++i;
      continue;
    }
    while (i < format.size() && IsFlag(format[i])) ++i;
    if (i < format.size() && format[i] == L'*') {
      if (!take(int32)) return false;
      ++i;
    } else if (!SkipNumber(format, i)) {
      return false;
    }
    if (i < format.size() && format[i] == L'.') {
      ++i;
      if (i < format.size() && format[i] == L'*') {
        if (!take(int32)) return false;
        ++i;
      } else if (!SkipNumber(format, i)) {
        return false;
      }
    }

    const std::wstring_view rest = format.substr(i);
    bool wide64 = false, pointerSized = false, longDouble = false, narrowText = false, wideText = false;
    if (rest.starts_with(L"I64")) {
      wide64 = true, i += 3;
    } else if (rest.starts_with(L"I32")) {
      i += 3;
    } else if (rest.starts_with(L"I")) {
      pointerSized = true, i += 1;
    } else if (rest.starts_with(L"hh")) {
      i += 2;
    } else if (rest.starts_with(L"h")) {
      narrowText = true, i += 1;
    } else if (rest.starts_with(L"ll")) {
      wide64 = true, i += 2;
    } else if (rest.starts_with(L"l") || rest.starts_with(L"w")) {
      wideText = true, i += 1;
    } else if (rest.starts_with(L"L")) {
      longDouble = true, i += 1;
    } else if (rest.starts_with(L"j")) {
      wide64 = true, i += 1;
    } else if (rest.starts_with(L"z") || rest.starts_with(L"t")) {
      pointerSized = true, i += 1;
    }
    if (i >= format.size()) return next == count;  // a cut conversion is copied as it stands

    const wchar_t conversion = format[i++];
    bool ok = true;
    switch (conversion) {
      case L'd':
      case L'i':
      case L'u':
      case L'o':
      case L'x':
      case L'X':
        ok = take([&](FormatArgument a) {
          return a == (wide64 || pointerSized ? FormatArgument::Int64 : FormatArgument::Int32);
        });
        break;
      case L'f':
      case L'F':
      case L'e':
      case L'E':
      case L'g':
      case L'G':
      case L'a':
      case L'A':
        ok = take(
            [&](FormatArgument a) { return a == (longDouble ? FormatArgument::LongDouble : FormatArgument::Double); });
        break;
      case L'p':
      case L'n':
        ok = take(IsPointer);
        break;
      case L's':
      case L'S': {
        const bool narrow = narrowText || (conversion == L'S' && !wideText);
        ok = take(
            [&](FormatArgument a) { return a == (narrow ? FormatArgument::NarrowText : FormatArgument::WideText); });
        break;
      }
      case L'c':
      case L'C':
        ok = take(int32);
        break;
      default:  // copied as it stands, consuming nothing
        break;
    }
    if (!ok) return false;
  }
  return next == count;
}

// Called only when a format does not match its arguments; being no
// constant expression, it turns the mismatch into a compile error here.
void WideFormatArgumentsDoNotMatchTheFormat();

template <typename... Args>
class CheckedWideFormat {
 public:
  template <std::size_t N>
  consteval CheckedWideFormat(const wchar_t (&text)[N]) : text_(text) {
    constexpr FormatArgument kinds[] = {FormatArgumentOf<Args>()..., FormatArgument::Unsupported};
    if (!WideFormatMatches(std::wstring_view(text, N - 1), kinds, sizeof...(Args)))
      WideFormatArgumentsDoNotMatchTheFormat();
  }

  const wchar_t* Text() const { return text_; }

 private:
  const wchar_t* text_;
};

// The format parameter of a checked entry point; Args are deduced from the
// arguments only.
template <typename... Args>
using WideFormat = CheckedWideFormat<std::type_identity_t<Args>...>;

}  // namespace platform
