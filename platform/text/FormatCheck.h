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
// The check parses the format as FormatWideV does (FormatSpec.h). Signedness
// is not checked (a DWORD for %d is common and harmless); width and kind are.

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "platform/text/FormatSpec.h"

namespace platform {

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

// True when the arguments, in order, are what format consumes.
constexpr bool WideFormatMatches(std::wstring_view format, const FormatArgument* args, std::size_t count) {
  std::size_t next = 0;
  auto take = [&](FormatArgument expected) {
    if (next >= count) return false;
    const FormatArgument given = args[next++];
    if (expected != FormatArgument::OtherPointer) return given == expected;
    return given == FormatArgument::OtherPointer || given == FormatArgument::WideText ||
           given == FormatArgument::NarrowText;
  };

  for (std::size_t i = 0; i < format.size();) {
    if (format[i++] != L'%') continue;
    if (i < format.size() && format[i] == L'%') {
      ++i;
      continue;
    }
    const FormatConversion c = ParseConversion(format, i);
    i = c.end;
    if (!c.fits) return false;
    if (c.widthFromArgument && !take(FormatArgument::Int32)) return false;
    if (c.precisionFromArgument && !take(FormatArgument::Int32)) return false;
    if (const auto argument = ArgumentOf(c); argument && !take(*argument)) return false;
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
  consteval CheckedWideFormat(const wchar_t (&text)[N]) noexcept : text_(text) {
    // The last entry only keeps the array from being empty; it is never read.
    constexpr FormatArgument kinds[] = {FormatArgumentOf<Args>()..., FormatArgument::Unsupported};
    if (!WideFormatMatches(std::wstring_view(text, N - 1), kinds, sizeof...(Args)))
      WideFormatArgumentsDoNotMatchTheFormat();
  }

  const wchar_t* Text() const noexcept { return text_; }

 private:
  const wchar_t* text_;
};

// The format parameter of a checked entry point; Args are deduced from the
// arguments only.
template <typename... Args>
using WideFormat = CheckedWideFormat<std::type_identity_t<Args>...>;

}  // namespace platform
