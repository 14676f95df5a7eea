#pragma once
// Content description files written at test time through our content
// parser: channels with names, main channels and share credentials, movies
// with types and multi-save IDs, items with their times and sections.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PaxContentParser.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Records.h"

struct SectionSpec {
  LONG index = 1;
  std::optional<SYSTEMTIME> time;
  std::optional<std::pair<LONG, LONG>> inOutMs;
  std::optional<std::pair<LONG, LONG>> inOutFrames;
};

struct ItemSpec {
  std::wstring file;
  std::optional<SYSTEMTIME> time;
  std::vector<SectionSpec> sections;
  LONG index = 1;
};

struct MovieSpec {
  LONG id = 1;
  LONG multiSaveId = 0;
  std::wstring type;
  std::vector<ItemSpec> items;
};

struct ChannelSpec {
  std::wstring name;
  // The ID of the channel this one is a proxy of.
  std::optional<LONG> mainChannelId;
  std::wstring userName;
  std::wstring password;
  std::vector<MovieSpec> movies;
  // Mark files, as written.
  std::vector<std::wstring> marks;
};

struct ContentSpec {
  std::wstring name;
  std::optional<SYSTEMTIME> start;
  std::optional<SYSTEMTIME> end;
  std::vector<ChannelSpec> channels;
  // The document password; the file is saved protected when set.
  std::wstring password;
};

// Channel i gets the ID i + 1.
HRESULT MakeContentDocument(const ContentSpec& spec, platform::ComPtr<IPaxContentParser>& document);
HRESULT WriteContentFile(const ContentSpec& spec, const std::wstring& path);

SYSTEMTIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD milliseconds = 0);
