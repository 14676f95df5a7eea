#pragma once
// The value rules every element of a preset file follows. Settings elements
// are matched by name without regard to ASCII letter case; a number is the
// element's text read as a decimal integer (leading white space, a sign,
// digits, anything after ignored), and an element without one leaves its
// field as it was. Values that reach allocations or engine calls are checked
// against the ranges the formats allow; a value outside refuses the file
// with an Error line naming the element.

#include <tinyxml2.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "TeskLogger.h"

namespace presetfile {

// The name of element equals name apart from ASCII letter case.
bool NameIs(const tinyxml2::XMLElement& element, std::string_view name);

// The number that text begins with, saturated far outside any 32-bit range;
// none when it does not begin with one.
std::optional<std::int64_t> ParseNumber(const char* text);

// field takes the element's number, saturated to 32 bits; no number, no
// change.
void ReadNumber(const tinyxml2::XMLElement& element, INT& field);

// field takes the element's number when it lies in low to high, or is the
// "as the source" value -1 when keepAllowed; no number, no change. An Error
// line and E_FAIL for a number outside.
[[nodiscard]] HRESULT ReadNumberInRange(ITeskLogger& log, const tinyxml2::XMLElement& element, INT& field, INT low,
                                        INT high, bool keepAllowed = false);

// A bit rate given in kilobits per second, stored in bits per second; no
// number gives 0. E_FAIL, with an Error line, for a negative rate or one that
// does not fit 32 bits once multiplied.
[[nodiscard]] HRESULT ReadKilobits(ITeskLogger& log, const tinyxml2::XMLElement& element, INT& field);

// A text field of capacity units with its terminator; no text, no change.
// E_FAIL, with an Error line, for a text that does not fit.
[[nodiscard]] HRESULT ReadText(ITeskLogger& log, const tinyxml2::XMLElement& element, wchar_t* field, int capacity);

// A file-name extension: as ReadText, and the text must be a dot followed by
// characters that cannot leave the output's folder or name (no separator,
// no control character, no further dot at the start).
[[nodiscard]] HRESULT ReadFileExt(ITeskLogger& log, const tinyxml2::XMLElement& element, wchar_t* field, int capacity);

// A pair of child elements (such as "width" and "height") that changes both
// fields or neither: both children must hold numbers other than -1. Both
// values must lie in low to high, else an Error line and E_FAIL.
[[nodiscard]] HRESULT ReadPair(ITeskLogger& log, const tinyxml2::XMLElement& element, const char* firstName,
                               const char* secondName, INT& first, INT& second, INT low, INT high);

// Logs the refusal of a value: Error "encoder format invalid : <element> out
// of range : <value>". E_FAIL.
[[nodiscard]] HRESULT RefuseValue(ITeskLogger& log, const char* element, std::int64_t value);

}  // namespace presetfile
