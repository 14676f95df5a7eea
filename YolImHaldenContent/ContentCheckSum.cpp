#include "YolImHaldenContent/ContentCheckSum.h"

#include <string>

#include "YolImHaldenContent/ContentModelWalk.h"
#include "YolImHaldenContent/ContentPaths.h"
#include "common/importers/ClipCheckSum.h"

// The zero timeout makes this a poll that does not block; a null event counts as not set.
bool IsStopSet(platform::Event* stop) { return stop && stop->Wait(0) == WAIT_OBJECT_0; }

namespace {

// Adds the head checksum of a named file to sum; unreadable files add nothing.
void AddFile(const ContentCheckSumInput& input, std::wstring_view folder, LPCWSTR name, DWORD& sum,
             const CJovLog& log) {
  if (!name || !*name) return;
  const std::optional<std::wstring> path = ResolveContentFile(folder, name);
  if (!path) {
    log.Warn(L"file outside the content folder is ignored : %s", name);
    return;
  }
  clipsum::HeadBlock block;
  if (FAILED(clipsum::ReadHeadBlock(*path, block, log)) || block.length == 0) return;
  // DWORD addition wraps, so 0xFFFFFFFF plus 2 gives 1, and the order of the files does not change
  // the result. A file named twice is counted twice.
  sum += clipsum::HeadCheckSum(block, input.idText, *path, input.password);
}

}  // namespace

DWORD ContentCheckSumV1(const ContentCheckSumInput& input, IPaxContentParser* content, platform::Event* stop,
                        const CJovLog& log) {
  const std::wstring path(input.contentPath);
  log.Debug(L"halden content v1 checksum. file : %s", path.c_str());
  clipsum::HeadBlock own;
  // This block only proves that the content file can be read and is not empty; its bytes do not
  // enter the sum.
  if (FAILED(clipsum::ReadHeadBlock(path, own, log))) return 0;
  if (own.fileSize == 0) {
    log.Warn(L"file size is zero");
    return 0;
  }
  const std::wstring folder = ContentFolderOf(path);
  DWORD sum = 0;
  bool stopped = false;
  ForEachChannel(content, [&](IHdpChannel* channel) {
    LPCWSTR thumbnail = nullptr;
    if (SUCCEEDED(channel->GetThumbnailFile(&thumbnail))) AddFile(input, folder, thumbnail, sum, log);
    ForEachMovieItem(channel, [&](IHdpMovie*, IHdpMovieItem* item) {
      // The comma expression sets stopped and returns false, which ends the item walk; the outer
      // lambda then returns !stopped to end the channel walk too.
      if (IsStopSet(stop)) return stopped = true, false;
      LPCWSTR movie = nullptr;
      if (SUCCEEDED(item->GetMovieFile(&movie))) AddFile(input, folder, movie, sum, log);
      return true;
    });
    return !stopped;
  });
  if (stopped || IsStopSet(stop)) return 0;
  ForEachChannel(content, [&](IHdpChannel* channel) {
    ForEachMarkItem(channel, [&](IHdpMark*, IHdpMarkItem* item) {
      if (IsStopSet(stop)) return stopped = true, false;
      LPCWSTR still = nullptr;
      if (SUCCEEDED(item->GetMarkFile(&still))) AddFile(input, folder, still, sum, log);
      return true;
    });
    return !stopped;
  });
  if (stopped || IsStopSet(stop)) return 0;
  log.Debug(L"halden content v1 checksum %08x", sum);
  return sum;
}

HRESULT ContentCheckSumV2(const ContentCheckSumInput& input, DWORD* checkSum, LONGLONG* fileSize, const CJovLog& log) {
  *checkSum = 0;
  const std::wstring path(input.contentPath);
  log.Debug(L"halden content v2 checksum. file : %s", path.c_str());
  clipsum::HeadBlock block;
  const HRESULT opened = clipsum::ReadHeadBlock(path, block, log);
  if (FAILED(opened)) return opened;
  // Set before the zero check, so an empty file reports size 0 together with E_FAIL.
  if (block.fileSize >= 0) *fileSize = block.fileSize;
  if (block.fileSize == 0) {
    log.Warn(L"file size is zero");
    return E_FAIL;
  }
  if (block.length == 0) {
    log.Warn(L"halden content v2 checksum error");
    return E_FAIL;
  }
  *checkSum = clipsum::HeadCheckSumWithSize(block, input.idText, path, input.password, block.fileSize);
  log.Debug(L"halden content v2 checksum %08x", *checkSum);
  return S_OK;
}
