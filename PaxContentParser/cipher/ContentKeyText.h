#pragma once
// The key text of key-text protection: files written with one key text open
// only with the same. It is a setting: the environment variable
// PAX_CONTENT_KEY_TEXT when set and not empty, else the value the system
// has always used, so that existing files keep opening. It is secret: never
// log or show it.

#include <string>

// The key text as UTF-8 bytes.
std::string ContentKeyText();
