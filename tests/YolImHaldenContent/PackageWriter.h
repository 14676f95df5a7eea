#pragma once
// Content packages written at test time through the content parser, with
// the movie and still files they name.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Result.h"
#include "platform/win/Records.h"

struct MovieItemSpec {
  // As written into the content file (relative to it, or absolute).
  std::wstring file;
  LONG statedDurationMs = 2000;
  std::optional<double> frameRate = 25.0;
  std::wstring stereoscopics;
};

inline MovieItemSpec Movie(std::wstring file, LONG statedDurationMs = 2000, std::optional<double> frameRate = 25.0) {
  MovieItemSpec item;
  item.file = std::move(file);
  item.statedDurationMs = statedDurationMs;
  item.frameRate = frameRate;
  return item;
}

struct LinkSpec {
  LONG movieId = 1;
  LONG itemIndex = -1;
  std::optional<LONG> timeOffset;
  std::optional<LONG> frameOffset;
};

struct StillSpec {
  std::wstring file;
  std::vector<LinkSpec> links;
  std::wstring stereoImageType;
};

struct ChannelSpec {
  std::wstring thumbnail;
  // Movie i has the id i + 1; each holds its items.
  std::vector<std::vector<MovieItemSpec>> movies;
  std::vector<StillSpec> stills;
  std::vector<std::wstring> remarks;
};

struct PackageSpec {
  LONG version = 2;
  std::wstring name;
  std::optional<SYSTEMTIME> start;
  std::optional<SYSTEMTIME> end;
  std::optional<SYSTEMTIME> startUtc;
  std::optional<SYSTEMTIME> endUtc;
  std::vector<ChannelSpec> channels;
  // Saved with password protection when not empty.
  std::wstring password;
  std::wstring patientId;
  std::wstring place;
  std::vector<std::wstring> comments;
  // A DICOM worklist entry with one scheduled step when not empty.
  std::wstring accessionNumber;
  std::wstring modality;
};

// Writes the content file; the files it names are not made.
HRESULT WritePackage(const std::filesystem::path& contentFile, const PackageSpec& spec);

// A file of count bytes of a pattern that depends on seed.
void WriteBytes(const std::filesystem::path& path, std::size_t count, unsigned seed);

SYSTEMTIME MakeTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second);
