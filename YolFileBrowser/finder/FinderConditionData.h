#pragma once
// The data layouts of finder condition records, and the list operations the
// items share. Integers are little-endian; texts are UTF-16 code units with
// a terminating zero. Records come back from the preset store, so every
// reader checks the length it was given: a record shorter than its layout
// reads as absent, and a text is read only within the record.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "YolCatalogInfo.h"

using FinderCondition = IYolCatalogInfoCondition::FINDER_CONDITION_INFO;

inline constexpr ULONG kFinderIntConditionLength = 4;
inline constexpr ULONG kFinderLabelConditionLength = 28;
inline constexpr ULONG kFinderAgeConditionLength = 8;
inline constexpr ULONG kFinderRecordDateConditionLength = 52;
// The older recording-date form without the single date.
inline constexpr ULONG kFinderRecordDateShortLength = 36;

// The label item's record: five label flags, the no-label flag and the mode
// (0 every checked label required, 1 one suffices).
struct FinderLabelData {
  std::array<INT, 5> labels{};
  INT noLabel = 0;
  INT mode = 0;
};

// The recording-date item's record: the range kind and its three pickers.
// single is absent when the record has the older 36-byte form.
struct FinderRecordDateData {
  INT kind = 0;
  SYSTEMTIME first{};
  SYSTEMTIME last{};
  std::optional<SYSTEMTIME> single{};
};

struct FinderAgeData {
  INT lowest = -1;
  INT highest = -1;
};

std::vector<BYTE> EncodeFinderInt(INT value);
std::vector<BYTE> EncodeFinderText(const std::wstring& text);
std::vector<BYTE> EncodeFinderLabel(const FinderLabelData& data);
std::vector<BYTE> EncodeFinderRecordDate(const FinderRecordDateData& data);
std::vector<BYTE> EncodeFinderAge(const FinderAgeData& data);

// Each reader gives nothing for data shorter than its layout. A text ends at
// its first zero code unit or at the end of the data (an odd last byte is
// not read); fewer than two bytes is no text.
std::optional<INT> DecodeFinderInt(std::span<const BYTE> data);
std::optional<std::wstring> DecodeFinderText(std::span<const BYTE> data);
std::optional<FinderLabelData> DecodeFinderLabel(std::span<const BYTE> data);
std::optional<FinderRecordDateData> DecodeFinderRecordDate(std::span<const BYTE> data);
std::optional<FinderAgeData> DecodeFinderAge(std::span<const BYTE> data);

// A record of that kind holding a copy of the bytes, or null when its buffer
// cannot be made.
std::shared_ptr<FinderCondition> MakeFinderCondition(REFGUID kind, std::span<const BYTE> data);

// The visible bytes of the first record of that kind in the list; nothing
// when the list holds none. Later records of the kind are never looked at.
std::optional<std::span<const BYTE>> FindFinderConditionData(IYolCatalogInfoCondition* list, REFGUID kind);
