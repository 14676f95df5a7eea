/*
 * Guards the platform's UTF-8 conversion against a null pointer.
 */
#include "RovaReader/audio/TextConversion.h"

#include "platform/text/Utf.h"

std::wstring Utf8ToWide(const char* text) { return text ? platform::Utf8ToWide(text) : std::wstring{}; }
