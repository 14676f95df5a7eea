#pragma once
// What a click on a user-defined button runs. The target is a program or a
// document given by an absolute path or a path inside the program folder. A
// program is started directly with its options split into arguments by the
// Windows rules, never through a shell; a document that is not executable
// goes to the desktop's opener. Everything else is refused. Each launch and
// each failure is logged.

#include <filesystem>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolFileBrowser/panels/ICustomButtonInfo.h"
#include "platform/com/Result.h"

enum class CustomButtonTargetKind { Program, Document, Refused };

struct CustomButtonTarget {
  CustomButtonTargetKind kind = CustomButtonTargetKind::Refused;
  std::filesystem::path path;
};

CustomButtonTarget ResolveCustomButtonTarget(const std::wstring& targetPath,
                                             const std::filesystem::path& programFolder);

// The options text as arguments, split by the Windows command-line rules.
std::vector<std::wstring> SplitCustomButtonOptions(const std::wstring& options);

// Starts program with arguments on its own (not waited for, no shell).
// E_FAIL when it cannot be started.
[[nodiscard]] HRESULT StartDetachedProgram(const std::filesystem::path& program,
                                           const std::vector<std::wstring>& arguments, std::wstring* error = nullptr);

// Runs the button's target. S_FALSE when it has no target; E_ACCESSDENIED
// for a refused one; else the start's or opener's result.
[[nodiscard]] HRESULT RunCustomButtonTarget(ICustomButtonInfo& info, const std::filesystem::path& programFolder,
                                            IJovLogWriter* log);
