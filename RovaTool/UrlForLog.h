#pragma once

#include <string>
#include <string_view>

// An address as it may appear in the log: scheme, host, port and path only.
// User name, password, query and fragment can carry credentials or tokens.
std::wstring UrlForLog(std::string_view url);
