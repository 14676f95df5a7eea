/*
 * Converts text between wchar_t code points, UTF-8 and UTF-16, the last also as little-endian
 * bytes. Encoders first pass each wide character through Sanitised or Carried, then append its
 * bytes or units; decoders loop over the input and put U+FFFD where it is broken. The file-name
 * functions and UTF-16 keep carried bytes while WideToUtf8 replaces them, so a name must go
 * through WideToFileName to get its bytes back.
 */
#include "platform/text/Utf.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Byte 0xE9 is carried as 0xDC00 + 0xE9 = U+DCE9; subtracting the base restores it.
constexpr char32_t kEscapeBase = 0xDC00;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

bool IsEscapedByte(char32_t c) { return c <= 0x10FFFF && IsCarriedNameByte(static_cast<wchar_t>(c)); }

// What the wide character is in output that carries escaped bytes.
char32_t Carried(wchar_t c) {
  const auto code = static_cast<char32_t>(c);
  // This comes before the surrogate test, because the carried range lies inside the surrogates and
  // would be replaced.
  if (IsEscapedByte(code)) return code;
  return (code > 0x10FFFF || IsSurrogate(code)) ? kReplacement : code;
}

// What it is in output that must be valid text.
char32_t Sanitised(wchar_t c) {
  const auto code = static_cast<char32_t>(c);
  return (code > 0x10FFFF || IsSurrogate(code)) ? kReplacement : code;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Tested first, since by its value a carried byte would take the three-byte branch, as U+20AC
  // does to give E2 82 AC.
  if (IsEscapedByte(c)) {
    out += static_cast<char>(c - kEscapeBase);
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves 0xF600 here and gives D83D DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Decodes one UTF-8 sequence at text[i], advancing i. A broken sequence
// yields U+FFFD and consumes its lead byte and the valid continuation bytes;
// with carry, it yields its lead byte escaped and consumes only that byte,
// so that each of its bytes is carried.
char32_t DecodeUtf8(std::string_view text, std::size_t& i, bool carry) {
  const std::size_t start = i;
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  // For E2 82 41, i stays after 82 without carry, giving U+FFFD and A; with carry it goes back to
  // 82, which the next call escapes as a stray byte, giving U+DCE2, U+DC82 and A.
  const auto broken = [&]() -> char32_t {
    if (!carry) return kReplacement;
    i = start + 1;
    return kEscapeBase + lead;
  };
  int length;
  char32_t code;
  char32_t minimum;
  if (lead < 0xC2 || lead > 0xF4) return broken();  // stray continuation, overlong or too large lead
  if ((lead & 0xE0) == 0xC0) {
    length = 1, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2, code = lead & 0x0F, minimum = 0x800;
  } else {
    length = 3, code = lead & 0x07, minimum = 0x10000;
  }
  for (int k = 0; k < length; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return broken();
    code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. ED B2 80 decodes to
  // U+DC80 and is refused too, so that it does not pass for a carried byte 80.
  if (code < minimum || code > 0x10FFFF || IsSurrogate(code)) return broken();
  return code;
}

std::wstring DecodeUtf8Text(std::string_view text, bool carry) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out += static_cast<wchar_t>(DecodeUtf8(text, i, carry));
  return out;
}

// unit(i) yields code unit i and is called only for i below count, so one decoder serves both
// strings and byte pairs.
template <typename Next>
std::wstring DecodeUtf16(std::size_t count, Next unit) {
  std::wstring out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
      const char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A lone unit in U+DC80..U+DCFF is a carried byte and stays. WideToUtf16 writes no lone high
    // surrogate, so none of its carried units is taken for the low half of a pair.
    out += static_cast<wchar_t>(IsSurrogate(c) && !IsEscapedByte(c) ? kReplacement : c);
  }
  return out;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf8(out, Sanitised(c));
  return out;
}

std::string WideToFileName(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf8(out, Carried(c));
  return out;
}

std::wstring Utf8ToWide(std::string_view text) { return DecodeUtf8Text(text, false); }

std::wstring FileNameToWide(std::string_view name) { return DecodeUtf8Text(name, true); }

std::u16string WideToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf16(out, Carried(c));
  return out;
}

std::wstring Utf16ToWide(std::u16string_view text) {
  return DecodeUtf16(text.size(), [&](std::size_t i) { return text[i]; });
}

std::vector<std::uint8_t> WideToUtf16LeBytes(std::wstring_view text) {
  const std::u16string units = WideToUtf16(text);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

std::wstring Utf16LeBytesToWide(std::span<const std::uint8_t> bytes) {
  // The division drops an odd last byte, which keeps bytes[2 * i + 1] inside the span.
  std::wstring out = DecodeUtf16(
      bytes.size() / 2, [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); });
  if (bytes.size() % 2) out += static_cast<wchar_t>(kReplacement);
  return out;
}

}  // namespace platform
