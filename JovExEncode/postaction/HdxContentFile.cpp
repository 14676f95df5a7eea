#include "JovExEncode/postaction/HdxContentFile.h"

#include <cwctype>
#include <iterator>
#include <optional>
#include <vector>

#include "RovaReader.h"
#include "RovaVideoInfo.h"
#include "common/log/JovLog.h"
#include "common/log/RovaLoggerHelper.h"
#include "common/log/UrlForLog.h"
#include "common/time/FileTimes.h"
#include "common/time/LocalTimeNow.h"
#include "platform/com/ComPtr.h"

namespace {

constexpr INT64 kTicksPerSecond = 27000000;

struct ReaderType {
  UINT flags;
  const wchar_t* logText;
};
// The index is the readerType the caller passes, so the order of the rows must not change.
constexpr ReaderType kReaderTypes[] = {
    {RovaOpen_OldSdkReaderFirst, L"use MainConcept new old reader"},
    {0, L"use MainConcept new file reader"},
    {RovaOpen_Nvdec, L"use NVDEC file reader"},
    {RovaOpen_QuickSync, L"use QSV file reader"},
    {RovaOpen_LowLevelFirst, L"use MainConcept native file reader"},
};

// A null path matches nothing, not even another null. Paths are compared as plain text, without
// resolving them.
bool SamePathIgnoringCase(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return false;
  // The loop stops at the end of the shorter text, so both must end here: "a.ts" and "a.ts2"
  // differ at this point.
  return *a == *b;
}

// The time plus ticks of the 27 MHz clock, through the 100 ns count.
std::optional<SYSTEMTIME> TimePlusTicks(const SYSTEMTIME& time, INT64 ticks) {
  const std::optional<LONGLONG> fileTime = FileTimeOf(time);
  if (!fileTime) return std::nullopt;
  // 27 ticks make 10 units of 100 ns, so 27,000,000 ticks give 10,000,000 units, one second.
  // Multiplying first loses only the last fraction.
  return SystemTimeOfFileTime(*fileTime + ticks * 10 / 27);
}

bool IsSet(const SYSTEMTIME& time) { return !(time == SYSTEMTIME{}); }

// The open flags of the reader type, logged.
UINT ReaderFlags(const CJovLog& log, INT readerType) {
  // A type outside the table opens with no flags, as row 1 does, but logs nothing.
  if (readerType < 0 || readerType >= static_cast<INT>(std::size(kReaderTypes))) return 0;
  log.Info(L"%s", kReaderTypes[readerType].logText);
  return kReaderTypes[readerType].flags;
}

// The item's duration and frame count from the file; its 27 MHz length.
[[nodiscard]] HRESULT MeasureOutput(const CJovLog& log, IRovaLogger* mediaLogger, const std::wstring& path,
                                    INT readerType, IHdpMovieItem& item, INT64& ticks) {
  platform::ComPtr<IRovaFileReader> reader;
  HRESULT hr = CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), mediaLogger);
  if (FAILED(hr)) {
    log.Error(L"IRovaFileReader create error");
    return hr;
  }
  hr = reader->Open(path.c_str(), ReaderFlags(log, readerType), nullptr, nullptr);
  if (FAILED(hr)) {
    log.Error(L"IRovaFileReader::Open() error : %s", PathForLog(path.c_str()).c_str());
    return hr;
  }
  INT frames = 0;
  platform::ComPtr<IRovaVideoInfo> info;
  hr = reader->GetTotalFrames(&frames);
  if (SUCCEEDED(hr)) hr = reader->GetVideoInfo(info.ReleaseAndGetAddressOf());
  const UINT64 pair = SUCCEEDED(hr) && info ? info->GetFrameRate() : 0;
  const INT64 rate = static_cast<UINT>(pair);
  const INT64 scale = static_cast<UINT>(pair >> 32);
  if (FAILED(hr) || rate == 0 || frames < 0) {
    log.Error(L"IRovaFileReader::Open() error : %s", PathForLog(path.c_str()).c_str());
    return FAILED(hr) ? hr : E_FAIL;
  }
  ticks = static_cast<INT64>(static_cast<__int128>(scale) * frames * kTicksPerSecond / rate);
  item.SetDuration(static_cast<LONG>(ticks * 1000 / kTicksPerSecond));
  item.SetFrameCount(frames);
  return S_OK;
}

[[nodiscard]] HRESULT AddRecord(const CJovLog& log, IRovaLogger* mediaLogger, IPaxContentParser& document,
                                const HDX_CHANNEL_JOB_INFO& record, INT readerType, HRESULT& readerResult) {
  platform::ComPtr<IHdpChannel> channel;
  HRESULT hr = document.CreateChannel(channel.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (record.channelId != -1) {
    channel->SetId(record.channelId);
    if (FAILED(hr = channel->SetName(record.channelName.c_str()))) return hr;
  }
  platform::ComPtr<IHdpMovie> movie;
  if (FAILED(hr = document.AddChannel(channel.Get())) ||
      FAILED(hr = channel->CreateMovie(movie.ReleaseAndGetAddressOf())) || FAILED(hr = channel->AddMovie(movie.Get())))
    return hr;
  INT64 offset = 0;
  for (const std::wstring& path : record.outputFiles) {
    platform::ComPtr<IHdpMovieItem> item;
    if (FAILED(hr = movie->CreateMovieItem(item.ReleaseAndGetAddressOf())) ||
        FAILED(hr = movie->AddMovieItem(item.Get())))
      return hr;
    // A job matched with no channel has no moment to start from.
    if (IsSet(record.startTime))
      if (const std::optional<SYSTEMTIME> time = TimePlusTicks(record.startTime, offset)) item->SetTime(&*time);
    if (FAILED(hr = item->SetMovieFile(path.c_str()))) return hr;
    INT64 ticks = 0;
    const HRESULT measured = MeasureOutput(log, mediaLogger, path, readerType, *item, ticks);
    if (FAILED(measured)) {
      readerResult = measured;
      continue;
    }
    offset += ticks;
  }
  return S_OK;
}

}  // namespace

HRESULT MatchChannelJob(IPaxContentParser& host, HDX_CHANNEL_JOB_INFO& record) {
  if (!record.job) return E_FAIL;
  std::vector<platform::ComPtr<ITeskDBRegisterSourceInfo>> sources;
  for (INT i = 0; i < record.job->GetSourceInfoCount(); ++i) {
    platform::ComPtr<ITeskDBRegisterSourceInfo> source;
    if (SUCCEEDED(record.job->GetSourceInfo(i, source.ReleaseAndGetAddressOf())) && source)
      sources.push_back(std::move(source));
  }
  for (LONG c = 0; c < host.GetChannelCount(); ++c) {
    platform::ComPtr<IHdpChannel> channel;
    if (FAILED(host.GetChannel(c, channel.ReleaseAndGetAddressOf()))) continue;
    for (LONG m = 0; m < channel->GetMovieCount(); ++m) {
      platform::ComPtr<IHdpMovie> movie;
      if (FAILED(channel->GetMovie(m, movie.ReleaseAndGetAddressOf()))) continue;
      for (LONG i = 0; i < movie->GetMovieItemCount(); ++i) {
        platform::ComPtr<IHdpMovieItem> item;
        LPCWSTR file = nullptr;
        if (FAILED(movie->GetMovieItem(i, item.ReleaseAndGetAddressOf())) || FAILED(item->GetMovieFile(&file)))
          continue;
        for (const auto& source : sources) {
          if (!SamePathIgnoringCase(file, source->GetFilePath())) continue;
          LONG id = -1;
          LPCWSTR name = nullptr;
          // A channel without an id or a name gives -1 and an empty name.
          (void)channel->GetId(&id);
          (void)channel->GetName(&name);
          record.channelId = id;
          record.channelName = name ? name : L"";
          INT64 in = -1;
          INT64 out = -1;
          (void)source->GetInOut(&in, &out);  // refuses only null pointers
          SYSTEMTIME itemTime{};
          if (SUCCEEDED(item->GetTime(&itemTime)))
            if (const std::optional<SYSTEMTIME> start = TimePlusTicks(itemTime, in == -1 ? 0 : in))
              record.startTime = *start;
          return S_OK;
        }
      }
    }
  }
  return E_FAIL;
}

HRESULT AddChannelsToContent(IJovLogWriter* logWriter, IPaxContentParser& document, const HdxChannelJobList& records,
                             INT readerType) {
  const CJovLog log(logWriter);
  platform::ComPtr<IHdpContent> content;
  HRESULT hr = document.GetContent(content.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log.Error(L"IPaxContentParser::GetContent() failed : %08x", static_cast<UINT>(hr));
    return hr;
  }
  SYSTEMTIME start{};
  if (FAILED(content->GetStartTime(&start))) {
    log.Warn(L"IHdpContent::GetStartTime() failed. set current time");
    const SYSTEMTIME now = LocalTimeNow();
    content->SetStartTime(&now);
  }
  // Readers take no logger when the host gave no log writer.
  platform::ComPtr<IRovaLogger> mediaLogger;
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelper(logWriter, mediaLogger.ReleaseAndGetAddressOf());
  HRESULT readerResult = S_OK;
  for (const HDX_CHANNEL_JOB_INFO& record : records)
    if (FAILED(hr = AddRecord(log, mediaLogger.Get(), document, record, readerType, readerResult))) return hr;
  return readerResult;
}
