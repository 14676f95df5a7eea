/*
 * Turns the finder items' values into the byte records of a condition list and back. The encoders
 * append fields one after another through the Put helpers, and the decoders read the same fields
 * at fixed offsets through the At helpers, so a change of order or size must be made on both sides
 * and in the length constants. Decoders check the length once, before the first read, because the
 * At helpers do not check. MakeFinderCondition wraps encoded bytes in a record, and
 * FindFinderConditionData finds such bytes again for a decoder.
 */
#include "YolFileBrowser/finder/FinderConditionData.h"

#include <algorithm>
#include <cstring>

#include "YolFileBrowser/store/CByteBuffer.h"
#include "platform/text/Utf.h"

namespace {

constexpr std::size_t kSystemTimeLength = 16;

void PutInt(std::vector<BYTE>& out, INT value) {
  // Shifting the unsigned form keeps negative values well defined. 300 is written as 2C 01 00 00,
  // and -1 as four FF bytes.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(bits >> shift));
}

void PutWord(std::vector<BYTE>& out, WORD value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

void PutSystemTime(std::vector<BYTE>& out, const SYSTEMTIME& time) {
  // The day of the week comes before the day, as in SYSTEMTIME itself. SystemTimeAt must list the
  // fields in this same order.
  for (const WORD field : {time.wYear, time.wMonth, time.wDayOfWeek, time.wDay, time.wHour, time.wMinute, time.wSecond,
                           time.wMilliseconds})
    PutWord(out, field);
}

// The caller has checked that the bytes are there.
INT IntAt(std::span<const BYTE> data, std::size_t offset) {
  std::uint32_t bits = 0;
  // Starts at the highest byte, so 2C 01 00 00 becomes 0x12C, which is 300.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | data[offset + static_cast<std::size_t>(i)];
  return static_cast<INT>(bits);
}

WORD WordAt(std::span<const BYTE> data, std::size_t offset) {
  return static_cast<WORD>(data[offset] | (data[offset + 1] << 8));
}

SYSTEMTIME SystemTimeAt(std::span<const BYTE> data, std::size_t offset) {
  SYSTEMTIME time{};
  WORD* fields[] = {&time.wYear, &time.wMonth,  &time.wDayOfWeek, &time.wDay,
                    &time.wHour, &time.wMinute, &time.wSecond,    &time.wMilliseconds};
  for (std::size_t i = 0; i < 8; ++i) *fields[i] = WordAt(data, offset + 2 * i);
  return time;
}

}  // namespace

std::vector<BYTE> EncodeFinderInt(INT value) {
  std::vector<BYTE> out;
  PutInt(out, value);
  return out;
}

std::vector<BYTE> EncodeFinderText(const std::wstring& text) {
  std::vector<BYTE> out = platform::WideToUtf16LeBytes(text);
  // The terminator is one whole UTF-16 unit. An empty text therefore encodes to two bytes, and a
  // zero inside the text would end it there on reading.
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::vector<BYTE> EncodeFinderLabel(const FinderLabelData& data) {
  std::vector<BYTE> out;
  // Five labels and two further values of 4 bytes each make the 28 bytes that DecodeFinderLabel
  // requires.
  for (const INT flag : data.labels) PutInt(out, flag);
  PutInt(out, data.noLabel);
  PutInt(out, data.mode);
  return out;
}

std::vector<BYTE> EncodeFinderRecordDate(const FinderRecordDateData& data) {
  std::vector<BYTE> out;
  PutInt(out, data.kind);
  PutSystemTime(out, data.first);
  PutSystemTime(out, data.last);
  // Always writes the long form, 4 + 3 * 16 = 52 bytes. An absent single date becomes all zeros
  // and reads back as a present but zero date.
  PutSystemTime(out, data.single.value_or(SYSTEMTIME{}));
  return out;
}

std::vector<BYTE> EncodeFinderAge(const FinderAgeData& data) {
  std::vector<BYTE> out;
  PutInt(out, data.lowest);
  PutInt(out, data.highest);
  return out;
}

std::optional<INT> DecodeFinderInt(std::span<const BYTE> data) {
  if (data.size() < kFinderIntConditionLength) return std::nullopt;
  return IntAt(data, 0);
}

std::optional<std::wstring> DecodeFinderText(std::span<const BYTE> data) {
  if (data.size() < 2) return std::nullopt;
  // Counts whole units up to the first zero or the end of the data. For 41 00 42 00 00 00 it stops
  // at 2, and the first 4 bytes give "AB".
  std::size_t units = 0;
  while (units < data.size() / 2 && WordAt(data, 2 * units) != 0) ++units;
  // A condition text is typed text, never a file's name: a unit that would
  // carry a name's byte is as invalid here as any other lone surrogate, and
  // the finder's box could not hold it.
  std::wstring text = platform::Utf16LeBytesToWide(data.first(2 * units));
  std::replace_if(text.begin(), text.end(), platform::IsCarriedNameByte, L'\uFFFD');
  return text;
}

std::optional<FinderLabelData> DecodeFinderLabel(std::span<const BYTE> data) {
  if (data.size() < kFinderLabelConditionLength) return std::nullopt;
  FinderLabelData label;
  for (std::size_t i = 0; i < label.labels.size(); ++i) label.labels[i] = IntAt(data, 4 * i);
  label.noLabel = IntAt(data, 20);
  label.mode = IntAt(data, 24);
  return label;
}

std::optional<FinderRecordDateData> DecodeFinderRecordDate(std::span<const BYTE> data) {
  if (data.size() < kFinderRecordDateShortLength) return std::nullopt;
  FinderRecordDateData date;
  date.kind = IntAt(data, 0);
  date.first = SystemTimeAt(data, 4);
  date.last = SystemTimeAt(data, 4 + kSystemTimeLength);
  // The older form ends after 4 + 2 * 16 = 36 bytes, just where the single date would start, so
  // single stays absent.
  if (data.size() >= kFinderRecordDateConditionLength) date.single = SystemTimeAt(data, 4 + 2 * kSystemTimeLength);
  return date;
}

std::optional<FinderAgeData> DecodeFinderAge(std::span<const BYTE> data) {
  if (data.size() < kFinderAgeConditionLength) return std::nullopt;
  return FinderAgeData{IntAt(data, 0), IntAt(data, 4)};
}

std::shared_ptr<FinderCondition> MakeFinderCondition(REFGUID kind, std::span<const BYTE> data) {
  platform::ComPtr<IByteBuffer> buffer;
  if (FAILED(CreateByteBuffer(buffer.ReleaseAndGetAddressOf(), static_cast<ULONG>(data.size())))) return nullptr;
  // memcpy must not be given a null pointer even for zero bytes, and an empty span may hold one.
  if (!data.empty()) std::memcpy(buffer->GetData(), data.data(), data.size());
  auto record = std::make_shared<FinderCondition>();
  record->conditionGuid = kind;
  record->conditionData = std::move(buffer);
  return record;
}

// The span points into the record's own buffer, so it is valid only as long as that buffer lives
// and must not outlast the record.
std::optional<std::span<const BYTE>> FindFinderConditionData(IYolCatalogInfoCondition* list, REFGUID kind) {
  if (!list) return std::nullopt;
  const ULONG count = list->GetConditionCount();
  for (ULONG i = 0; i < count; ++i) {
    const FinderCondition* record = list->GetCondition(i);
    if (!record || record->conditionGuid != kind) continue;
    IByteBuffer* data = record->conditionData.Get();
    // A record without bytes gives an empty span, which tells it apart from a list that has no
    // such record.
    if (!data || !data->GetData()) return std::span<const BYTE>{};
    return std::span<const BYTE>(data->GetData(), data->GetLength());
  }
  return std::nullopt;
}
