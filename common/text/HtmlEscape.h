#pragma once
// Text placed into a generated HTML page: & " ' < > become character
// references, so no value can end an element or an attribute.

#include <string>
#include <string_view>

// Each character is replaced once: "&amp;" becomes "&amp;amp;".
std::wstring EscapeHtml(std::wstring_view text);
