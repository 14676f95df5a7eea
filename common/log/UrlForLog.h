#pragma once

#include <string>
#include <string_view>

// True for paths that begin "http://" or "https://", in any letter case.
bool IsHttpAddress(const wchar_t* path);

// An address as it may appear in the log: scheme, host, port and path only.
// User name, password, query and fragment can carry credentials or tokens.
std::wstring UrlForLog(std::string_view url);

// A path as it may appear in the log: an HTTP(S) address as UrlForLog gives
// it, any other path as its file's name without the folders, since clinical
// folders carry patients' names. A name right under the root, as an option
// "/f", stays whole.
std::wstring PathForLog(const wchar_t* path);
