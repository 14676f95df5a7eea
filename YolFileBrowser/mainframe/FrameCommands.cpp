/*
 * Builds the main frame's menu bar as a tree of plain values, a new copy on each call, so a caller
 * can change its copy freely.
 */
#include "YolFileBrowser/mainframe/FrameCommands.h"

std::vector<FrameMenuItem> LoadFrameMenu() {
  // A default item has id 0, no text and no items, which marks a separator; a sub-menu also has id
  // 0 but carries items.
  const FrameMenuItem separator{};
  // The order matters: kMenuView, kMenuClip and kMenuTool are indexes 2, 3 and 4 into this list,
  // so an entry inserted before them shifts them.
  return {
      {L"&File", 0, {{L"E&xit", kCommandAppExit, {}}}},
      {L"&Edit", 0, {{L"&Delete preset...", kCommandDeletePreset, {}}}},
      {L"&View",
       0,
       {{L"&Status bar", kCommandStatusBar, {}},
        {L"&Presets panel", kCommandPresetsPanel, {}},
        {L"Clip opera&tion panel", kCommandOperationPanel, {}},
        {L"&Clip information", kCommandClipInformation, {}}}},
      {L"&Clip",
       0,
       {{L"O&pen in player...", kCommandOpenInPlayer, {}},
        {L"&Copy clip...", kCommandCopyClip, {}},
        {L"&Convert clip", kCommandConvertClip, {}},
        {L"&Delete clip", kCommandDeleteClip, {}},
        separator,
        {L"&Label",
         0,
         {{L"Label 1", kCommandFirstLabel, {}},
          {L"Label 2", kCommandFirstLabel + 1, {}},
          {L"Label 3", kCommandFirstLabel + 2, {}},
          {L"Label 4", kCommandFirstLabel + 3, {}},
          {L"Label 5", kCommandFirstLabel + 4, {}}}},
        {L"Set as &3D content", kCommandSet3dContent, {}}}},
      {L"&Tool",
       0,
       {{L"Laun&ch information file editor...", kCommandInformationFileEditor, {}},
        {L"&Player options...", kCommandPlayerOptions, {}},
        {L"&Browser options...", kCommandBrowserOptions, {}}}},
      {L"&Help", 0, {{L"&Help...", kCommandHelp, {}}, separator, {L"Abou&t...", kCommandAbout, {}}}},
  };
}
