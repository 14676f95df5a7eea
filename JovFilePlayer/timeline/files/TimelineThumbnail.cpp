/*
 * Names, makes and loads the small JPEG pictures of a movie file's head and tail. The path works
 * as the cache key: if a file with that name exists, the make step returns at once; otherwise it
 * fetches one frame through the player, shrinks it and saves it. The load step reads the file back
 * into a picture of fixed size. Nothing is kept in memory between calls, so whatever must tell two
 * pictures apart has to be in the path.
 */
#include "JovFilePlayer/timeline/files/TimelineThumbnail.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "JovFilePlayer/services/fileutil/PrivateFolders.h"
#include "RovaReader.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Result.h"
#include "platform/text/Path.h"

namespace {

constexpr std::size_t kMaxBaseLength = 2047;
constexpr INT kUnspecifiedColour = 2;

// A 64-bit FNV-1a hash of which the low 32 bits are kept. The letter A goes in as 0x41 and then
// 0x00. The result is part of names on disk, so a change here leaves existing thumbnails unfound.
std::uint32_t Fnv1aLow32(const std::wstring& text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const wchar_t c : text) {
    // UTF-16 code units, low byte first.
    const auto unit = static_cast<std::uint16_t>(c);
    for (const std::uint8_t byte : {static_cast<std::uint8_t>(unit & 0xff), static_cast<std::uint8_t>(unit >> 8)}) {
      hash ^= byte;
      hash *= 0x100000001b3ull;
    }
  }
  return static_cast<std::uint32_t>(hash);
}

// For a section reader the offset and length join the path, so that two sections of one movie get
// different pictures. Offset 100 with 250 frames adds "100-250".
std::wstring HashKey(const std::wstring& moviePath, IRovaFileReader* reader) {
  const auto section = platform::QueryAs<IRovaSectionFileReader>(reader);
  if (!section) return moviePath;
  INT offset = 0, frames = 0;
  // Values that cannot be read count as 0 in the key, alike on every call.
  (void)section->GetOffsetFrame(&offset);
  (void)reader->GetTotalFrames(&frames);
  return moviePath + std::to_wstring(offset) + L"-" + std::to_wstring(frames);
}

INT ColourOrUnspecified(INT value) { return value < 0 ? kUnspecifiedColour : value; }

}  // namespace

std::wstring MakeTimelineThumbnailPath(const std::wstring& thumbnailFolder, const std::wstring& contentKey,
                                       const std::wstring& moviePath, IRovaFileReader* reader, bool head) {
  std::wstring base = platform::WideFromPath(platform::PathFromWide(moviePath).stem());
  // Only the readable part is cut. The hash is taken from the full path, so movies with the same
  // stem in different folders also get different names.
  if (base.size() > kMaxBaseLength) base.resize(kMaxBaseLength);
  // Room for eight hex digits and the closing zero. A hash of 0x1a2b for clip.mov gives
  // clip_00001a2b_head.jpg.
  wchar_t hash[9];
  std::swprintf(hash, 9, L"%08x", static_cast<unsigned>(Fnv1aLow32(HashKey(moviePath, reader))));
  const std::wstring name = base + L"_" + hash + (head ? L"_head.jpg" : L"_tail.jpg");
  return platform::WideFromPath(platform::PathFromWide(thumbnailFolder) / "TimelineThumbnail" /
                                platform::PathFromWide(contentKey) / platform::PathFromWide(name));
}

HRESULT MakeTimelineThumbnailFile(IRovaTimeLineFilePlayer* player, IRovaStretch* stretcher, IRovaImageEncoder* encoder,
                                  INT track, INT fileStartFrame, IRovaFileReader* reader, const std::wstring& path,
                                  bool head) {
  const std::filesystem::path file = platform::PathFromWide(path);
  std::error_code error;
  // Comes before the pointer check, so a picture already on disk can be reused even without a
  // stretcher or an encoder.
  if (std::filesystem::exists(file, error)) return S_OK;
  if (!player || !stretcher || !encoder || !reader) return E_POINTER;
  INT n = 0;
  platform::ComPtr<IRovaVideoInfo> info;
  HRESULT hr = reader->GetTotalFrames(&n);
  if (SUCCEEDED(hr)) hr = reader->GetVideoInfo(info.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !info) return FAILED(hr) ? hr : E_FAIL;
  const UINT64 rate = info->GetFrameRate();
  const INT64 numerator = RovaPairFirst(rate), denominator = RovaPairSecond(rate);
  // The rate's two parts are divisors below, so neither may be 0.
  if (numerator <= 0 || denominator <= 0 || n <= 0) return E_FAIL;
  // Whole seconds, rounded down, in 64 bits because the product can outgrow 32. 1800 frames at
  // 30000/1001 give 1801800 / 30000 = 60.
  const INT64 seconds = denominator * n / numerator;
  INT64 offset = 0;
  // Short files use the points at one and two thirds, longer ones ten seconds from either end. At
  // 25/1, 300 frames are 12 seconds and give 100 and 200; 1500 frames are 60 seconds and give 250
  // and 1250.
  if (seconds < 30)
    offset = head ? n / 3 : INT64{2} * n / 3;
  else
    offset = head ? numerator * 10 / denominator : numerator * (seconds - 10) / denominator;

  platform::ComPtr<IRovaVideoFrame> source;
  // The player counts in timeline frames, so the file's start is added: offset 250 in a file that
  // starts at 1000 asks for frame 1250.
  hr = player->GetTrackFrame(track, fileStartFrame + static_cast<INT>(offset), info->GetFourCC(),
                             source.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !source) return FAILED(hr) ? hr : E_FAIL;
  platform::ComPtr<IRovaVideoInfo> sourceInfo, small;
  hr = source->GetVideoInfo(sourceInfo.ReleaseAndGetAddressOf());
  // The new size is set on a clone, leaving the info of the source frame as it is for the stretch.
  if (SUCCEEDED(hr)) hr = sourceInfo->Clone(small.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr))
    hr = small->SetSize(
        RovaMakePair(static_cast<UINT>(kTimelineThumbnailWidth), static_cast<UINT>(kTimelineThumbnailHeight)));
  platform::ComPtr<IRovaVideoFrame> scaled;
  if (SUCCEEDED(hr)) hr = CreateRovaSystemMemoryVideoFrame(scaled.ReleaseAndGetAddressOf(), small.Get(), nullptr);
  if (SUCCEEDED(hr)) hr = stretcher->StretchFrame(source.Get(), scaled.Get(), 0);
  if (FAILED(hr)) return hr;

  // These start as unspecified so that a frame without a colour description is still saved.
  INT primaries = kUnspecifiedColour, transfer = kUnspecifiedColour, matrix = kUnspecifiedColour;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(small->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    primaries = ColourOrUnspecified(colour->GetColorPrimaries());
    transfer = ColourOrUnspecified(colour->GetTransferCharacteristics());
    matrix = ColourOrUnspecified(colour->GetMatrixCoefficients());
  }
  // The folder must exist before the save. Making it only now means that a frame that could not be
  // read leaves no new folder behind.
  if (CreatePrivateFolderChain(platform::WideFromPath(file.parent_path())) != 0) return E_FAIL;
  hr = encoder->SaveFileFromVideoFrame(scaled.Get(), RovaImage_Jpeg, RovaImageInterpolation_BlendRows, nullptr,
                                       path.c_str(), nullptr, primaries, transfer, matrix, 1, nullptr);
  if (FAILED(hr)) return hr;
  // The picture shows a patient's clip.
  return chmod(file.c_str(), 0600) == 0 ? hr : E_FAIL;
}

std::shared_ptr<QImage> LoadTimelineThumbnail(const std::wstring& path) {
  std::ifstream in(platform::PathFromWide(path), std::ios::binary);
  if (!in) return nullptr;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // fromRawData does not copy, so the bytes must outlive the decoding, which fromData finishes
  // before it returns.
  const QImage picture = QImage::fromData(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())), "JPG");
  // An empty or damaged file ends here as null, and the sizes used as divisors below are above 0.
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return nullptr;
  auto thumbnail = std::make_shared<QImage>(kTimelineThumbnailWidth, kTimelineThumbnailHeight, QImage::Format_RGB32);
  // A new QImage has undefined pixels, and the bars beside the picture are not painted later.
  thumbnail->fill(Qt::black);
  QRect target(0, 0, kTimelineThumbnailWidth, kTimelineThumbnailHeight);
  // Compares the two aspect ratios by cross multiplication, without fractions. A picture wider
  // than the target fills the width and is centred vertically, any other fills the height. In a
  // target of 160 by 90, a 400 by 100 picture would become 40 high and start at 25.
  if (kTimelineThumbnailWidth * picture.height() < kTimelineThumbnailHeight * picture.width()) {
    const int height = kTimelineThumbnailWidth * picture.height() / picture.width();
    target = QRect(0, (kTimelineThumbnailHeight - height) / 2, kTimelineThumbnailWidth, height);
  } else {
    const int width = kTimelineThumbnailHeight * picture.width() / picture.height();
    target = QRect((kTimelineThumbnailWidth - width) / 2, 0, width, kTimelineThumbnailHeight);
  }
  QPainter painter(thumbnail.get());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
  return thumbnail;
}
