#pragma once
// Paths of the settings files in the product's data folder.

#include <string>

// folder and name joined with one '/'; empty when either is null or empty,
// since a settings file must never land in the working directory.
std::wstring JoinSettingsPath(const wchar_t* folder, const wchar_t* name);
