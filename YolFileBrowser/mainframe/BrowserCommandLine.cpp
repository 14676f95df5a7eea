/*
 * Turns the command line into a preset name, finder conditions and, at the first error, a text for
 * the user. A small state machine walks the split arguments: an argument with a leading dash
 * chooses the state, and a plain one is consumed according to it. The line is logged before
 * parsing, with finder values masked.
 */
#include "YolFileBrowser/mainframe/BrowserCommandLine.h"

#include <cwctype>

#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/shellbase/BrowserShellStrings.h"
#include "common/log/JovLog.h"
#include "common/text/WindowsCommandLine.h"

namespace {

// What the next plain argument means. "-finder" leads through FinderItem to FinderValue; Skipping,
// entered after an unknown option, swallows plain arguments until the next option.
enum class Expecting { Nothing, PresetName, FinderItem, FinderValue, Skipping };

// Only text is lowered, so word must be given in lower case. "Title" matches "title"; "titles"
// does not, because the loop stops at 5 with a character left over.
bool EqualsWithoutCase(const std::wstring& text, const wchar_t* word) {
  std::size_t i = 0;
  for (; i < text.size() && word[i]; ++i)
    if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(word[i])) return false;
  return i == text.size() && !word[i];
}

const GUID* FinderItem(const std::wstring& word) {
  if (EqualsWithoutCase(word, L"title")) return &kFinderTitleCondition;
  if (EqualsWithoutCase(word, L"patientname")) return &kFinderPatientNameCondition;
  if (EqualsWithoutCase(word, L"patientid")) return &kFinderPatientIdCondition;
  return nullptr;
}

bool ExpectsValue(Expecting state) {
  return state == Expecting::PresetName || state == Expecting::FinderItem || state == Expecting::FinderValue;
}

// The command line for the log: finder values are patient data, so each
// value that follows "-finder <item>" is named by its length only.
std::wstring CommandLineForLog(const std::vector<std::wstring>& arguments) {
  std::wstring text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text.push_back(L' ');
    // The value stands two places after the option: in "prog -finder patientid 12345" index 3
    // looks back to index 1 and is logged as "<value of 5 characters>".
    const bool finderValue = i >= 2 && EqualsWithoutCase(arguments[i - 2], L"-finder");
    text += finderValue ? L"<value of " + std::to_wstring(arguments[i].size()) + L" characters>" : arguments[i];
  }
  return text;
}

}  // namespace

BrowserCommandLineOptions ParseBrowserCommandLine(const std::wstring& commandLine, IJovLogWriter* log) {
  BrowserCommandLineOptions options;
  if (commandLine.empty()) return options;
  const CJovLog logger(log);
  const std::vector<std::wstring> arguments = SplitWindowsCommandLine(commandLine);
  logger.Info(L"command line : %s", CommandLineForLog(arguments).c_str());

  Expecting state = Expecting::Nothing;
  std::wstring finderItem;
  // Index 0 is the program itself. A set errorText ends the loop.
  for (std::size_t i = 1; i < arguments.size() && options.errorText.empty(); ++i) {
    const std::wstring& argument = arguments[i];
    // A leading dash always marks an option, so a value cannot begin with one: "-finder title -5"
    // ends in an error. An empty argument counts as plain and can be a value.
    if (!argument.empty() && argument.front() == L'-') {
      const std::wstring name = argument.substr(1);
      if (ExpectsValue(state)) {
        logger.Warn(L"no option value %s", argument.c_str());
        options.errorText = BrowserShellString(kStringIncorrectOptionValue, argument);
      } else if (EqualsWithoutCase(name, L"preset") || EqualsWithoutCase(name, L"catalog")) {
        state = Expecting::PresetName;
      } else if (EqualsWithoutCase(name, L"finder")) {
        state = Expecting::FinderItem;
      } else {
        logger.Warn(L"unknwon option %s", argument.c_str());
        state = Expecting::Skipping;
      }
      continue;
    }
    switch (state) {
      case Expecting::Skipping:
        break;
      case Expecting::PresetName:
        logger.Info(L"preset : %s", argument.c_str());
        // A later preset replaces an earlier one, whereas finder conditions add up.
        options.presetName = argument;
        state = Expecting::Nothing;
        break;
      case Expecting::FinderItem:
        finderItem = argument;
        state = Expecting::FinderValue;
        break;
      case Expecting::FinderValue:
        logger.Info(L"finder : %s, value of %zu characters", finderItem.c_str(), argument.size());
        // The item word is looked up only once its value has arrived, so an unknown item at the
        // very end of the line raises no error.
        if (const GUID* item = FinderItem(finderItem)) {
          options.finder.push_back({*item, argument});
          state = Expecting::Nothing;
        } else {
          logger.Warn(L"unknown item text : %s", finderItem.c_str());
          options.errorText = BrowserShellString(kStringUnparsedOption, finderItem);
        }
        break;
      case Expecting::Nothing:
        logger.Warn(L"unknwon option %s", argument.c_str());
        options.errorText = BrowserShellString(kStringUnparsedOption, argument);
        break;
    }
  }
  return options;
}
