/*
 * Builds the result in one pass over the input, so the & of an inserted reference is not escaped
 * again.
 */
#include "common/text/HtmlEscape.h"

std::wstring EscapeHtml(std::wstring_view text) {
  std::wstring escaped;
  // A starting size only: each replaced character needs more room.
  escaped.reserve(text.size());
  for (const wchar_t c : text) {
    switch (c) {
      case L'&':
        escaped += L"&amp;";
        break;
      case L'"':
        escaped += L"&quot;";
        break;
      case L'\'':
        // With its semicolon: "&#39" followed by a digit would name another character.
        escaped += L"&#39;";
        break;
      case L'<':
        escaped += L"&lt;";
        break;
      case L'>':
        escaped += L"&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}
