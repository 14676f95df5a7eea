/*
 * Serves pictures and timeline facts from fields that a test fills in. A request for a track's
 * frame or the composed one is checked against the tracks and the frame count, painted by Picture
 * as a 32-bit image and copied by MakeFrame into a frame in memory, which a stretcher converts
 * when another FourCC is wanted. The file lookups, the selection and the output format read the
 * same fields without a lock, so these must stand still once workers run; the play state, the
 * position and the picture count are atomic.
 */
#pragma once
// A timeline player for the seek bar's tests that hands out pictures: each
// track's frame is a picture of colour bars with the track's own tint and a
// box whose place follows the frame number, in the FourCC asked for (0: the
// track's own format, which may be interlaced and carry a colour
// description), and the composed picture is the first track's in "BGR4".
// It answers the file lookup by frame and the track selection, keeps the
// position it was moved to, and counts the pictures it made, which workers
// may ask for while a test changes the play state.

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "RovaStretch.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComPtr.h"
#include "support/TimeLinePlayerStub.h"

class FramePlayer final : public TimeLinePlayerStub<IRovaTimeLineFilePlayer2, IRovaPlayerTrackSelection> {
 public:
  // Covers the frames from start up to but not including end: with start 0 and end 100 it answers
  // for frames 0 to 99, and a file starting at 100 follows without a gap.
  struct File {
    INT start = 0;
    INT end = 0;  // exclusive
    platform::ComPtr<IRovaFileReader> reader;
  };
  struct Track {
    std::vector<File> files;
    UINT64 tag = 0;
    UINT fourCC = VideoFourCC_BGR4;
    INT fieldOrder = 2;
    // Colour primaries, transfer and matrix of the pictures; none: no description.
    std::optional<std::array<INT, 3>> colour;
    // White even rows and black odd rows, as two fields of different pictures.
    bool striped = false;
  };

  static platform::ComPtr<FramePlayer> Create() { return platform::ComPtr<FramePlayer>(new FramePlayer()); }

  // Set before handing the player out, but for the play state.
  std::vector<Track> tracks;
  // At 0 each picture request and each move of the position is refused, so a test sets this before
  // it uses either.
  INT totalFrames = 0;
  INT numerator = 30000;
  INT denominator = 1001;
  INT width = 320;
  INT height = 240;
  INT layout = 16;
  std::vector<INT> selected{0};
  // False makes FindInterface deny the selection interface, as a player without track selection
  // would.
  bool answersSelection = true;
  std::atomic<PlayState> playState{PlayState_Paused};
  std::atomic<INT> currentFrame{0};

  int PicturesMade() const { return made_; }

  // The picture of a track's frame as the eye sees it.
  QImage Picture(INT track, INT frame) const {
    // Format_RGB32 has four bytes per pixel, which the row copy in MakeFrame counts on. The image
    // starts uninitialised, so each branch below has to paint all of it.
    QImage picture(width, height, QImage::Format_RGB32);
    // A striped track ignores the frame number. A track out of range fails IsTrack before At could
    // index with it, and gets the bars.
    if (IsTrack(track) && At(track).striped) {
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(row, row + width, y % 2 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
      }
      return picture;
    }
    QPainter painter(&picture);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // Rounded up so that seven bars cover the width: 320 / 7 + 1 = 46 and 7 x 46 = 322, the excess
    // being clipped, where bars of 45 would leave five columns unpainted.
    const int bar = width / 7 + 1;
    for (int i = 0; i < 7; ++i) painter.fillRect(i * bar, 0, bar, height, bars[i]);
    // The lowest quarter carries the tint, at a height of 240 the rows 180 to 239. Hues are 90
    // degrees apart, so track 4 looks like track 0 again.
    painter.fillRect(0, height * 3 / 4, width, height / 4, QColor::fromHsv((track * 90) % 360, 200, 200));
    // Seven pixels per frame, wrapped so that the whole box stays in the picture. At a width of
    // 320, frame 42 stands at 294 and frame 43 at 301 % 300 = 1. The width has to be more than 20.
    painter.fillRect((frame * 7) % (width - 20), height / 2, 20, 20, Qt::black);
    return picture;
  }

  HRESULT GetTrackCount(INT* count) noexcept override {
    if (count) *count = static_cast<INT>(tracks.size());
    return S_OK;
  }
  HRESULT GetFileCount(INT track, INT* count) noexcept override {
    if (!IsTrack(track)) return E_INVALIDARG;
    if (count) *count = static_cast<INT>(At(track).files.size());
    return S_OK;
  }
  // Null out pointers are skipped, so a caller can ask for just the part it needs. The user value
  // is left as the caller had it.
  HRESULT GetFileInfo(INT track, INT index, INT* start, INT* end, IRovaFileReader** reader, UINT64*) noexcept override {
    if (!IsTrack(track) || index < 0 || static_cast<std::size_t>(index) >= At(track).files.size()) return E_INVALIDARG;
    const File& file = At(track).files[static_cast<std::size_t>(index)];
    if (start) *start = file.start;
    if (end) *end = file.end;
    if (reader) file.reader.CopyTo(reader);
    return S_OK;
  }
  HRESULT GetFileInfoAtFrame(INT track, INT frame, INT* start, INT* end, IRovaFileReader** reader,
                             UINT64* userValue) noexcept override {
    if (!IsTrack(track)) return E_INVALIDARG;
    const auto& files = At(track).files;
    // The first file that holds the frame wins if ranges overlap. A frame in a gap ends in E_FAIL,
    // while a bad track gives E_INVALIDARG, so the two can be told apart.
    for (std::size_t i = 0; i < files.size(); ++i)
      if (frame >= files[i].start && frame < files[i].end)
        return GetFileInfo(track, static_cast<INT>(i), start, end, reader, userValue);
    return E_FAIL;
  }
  HRESULT GetPlayState(PlayState* state) noexcept override {
    if (state) *state = playState.load();
    return S_OK;
  }
  // A frame outside 0 to totalFrames - 1 is refused and the old position stays. The second
  // argument has no effect.
  HRESULT SetCurrentFrame(INT frame, INT) noexcept override {
    if (frame < 0 || frame >= totalFrames) return E_FAIL;
    currentFrame = frame;
    return S_OK;
  }
  HRESULT GetCurrentFrame(INT* frame) noexcept override {
    if (frame) *frame = currentFrame;
    return S_OK;
  }
  // With nothing selected this names track 0, while GetSelectedTrack answers -1 for an index it
  // lacks.
  INT GetFirstSelectedTrack() noexcept override { return selected.empty() ? 0 : selected.front(); }
  HRESULT GetTrackFrame(INT track, INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept override {
    if (!IsTrack(track) || !out || frame < 0 || frame >= totalFrames) return E_INVALIDARG;
    const Track& spec = At(track);
    return MakeFrame(Picture(track, frame), fourCC == 0 ? spec.fourCC : fourCC, spec.fieldOrder, spec.colour, out);
  }
  // Takes the first track's picture and colour description but not its FourCC or field order.
  // Without tracks there is nothing to compose, and At(0) would read past the vector.
  HRESULT GetComposedFrame(INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept override {
    if (tracks.empty() || !out || frame < 0 || frame >= totalFrames || fourCC != VideoFourCC_BGR4) return E_INVALIDARG;
    return MakeFrame(Picture(0, frame), VideoFourCC_BGR4, 2, At(0).colour, out);
  }
  // Builds a new description on each call from the present size and rate; Detach passes its
  // reference on to the caller.
  HRESULT GetOutputVideoInfo(IRovaVideoInfo** out) noexcept override {
    platform::ComPtr<IRovaVideoInfo> format;
    HRESULT hr = CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = format->SetFourCC(VideoFourCC_BGR4))) return hr;
    format->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
    format->SetFrameRate(RovaMakePair(static_cast<UINT>(numerator), static_cast<UINT>(denominator)));
    *out = format.Detach();
    return S_OK;
  }
  HRESULT GetTotalFrameCount(INT* count) noexcept override {
    if (count) *count = totalFrames;
    return S_OK;
  }
  HRESULT SetLayout(INT value) noexcept override {
    layout = value;
    return S_OK;
  }
  INT GetLayout() noexcept override { return layout; }
  // Says yes for any track and frame, also for those that GetTrackFrame refuses.
  INT IsFrameAvailable(INT, INT) noexcept override { return 1; }
  HRESULT GetTrackTag(INT track, UINT64* value) noexcept override {
    if (!IsTrack(track)) return E_INVALIDARG;
    if (value) *value = At(track).tag;
    return S_OK;
  }

  HRESULT SelectTrack(INT) noexcept override { return E_NOTIMPL; }
  HRESULT DeselectTrack(INT) noexcept override { return E_NOTIMPL; }
  INT GetSelectedTrackCount() noexcept override { return static_cast<INT>(selected.size()); }
  INT GetSelectedTrack(INT index) noexcept override {
    if (index < 0 || static_cast<std::size_t>(index) >= selected.size()) return -1;
    return selected[static_cast<std::size_t>(index)];
  }

  void* FindInterface(REFIID iid) noexcept override {
    if (!answersSelection && iid == platform::IidOf<IRovaPlayerTrackSelection>()) return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  FramePlayer() = default;

  bool IsTrack(INT track) const { return track >= 0 && static_cast<std::size_t>(track) < tracks.size(); }
  // Does no check itself: callers ask IsTrack first or see that tracks is not empty.
  const Track& At(INT track) const { return tracks[static_cast<std::size_t>(track)]; }

  // Builds the BGR4 frame first and converts it in a second step if need be. The out pointer is
  // written on success alone, and the frame's reference goes to the caller.
  HRESULT MakeFrame(const QImage& picture, UINT fourCC, INT fieldOrder, const std::optional<std::array<INT, 3>>& colour,
                    IRovaVideoFrame** out) {
    platform::ComPtr<IRovaVideoInfo> format;
    HRESULT hr = CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = format->SetFourCC(VideoFourCC_BGR4))) return hr;
    format->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
    // The same ratio as the pixel size, so pixels are square: 320 x 240 is shown as 4:3.
    if (FAILED(hr = format->SetDisplayAspectRatio(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)))))
      return hr;
    format->SetFrameRate(RovaMakePair(static_cast<UINT>(numerator), static_cast<UINT>(denominator)));
    format->SetFieldOrder(fieldOrder);
    if (colour) {
      platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
      CreateRovaVideoColorDescriptionInfo(description.ReleaseAndGetAddressOf(), nullptr);
      description->SetColorPrimaries((*colour)[0]);
      description->SetTransferCharacteristics((*colour)[1]);
      description->SetMatrixCoefficients((*colour)[2]);
      format->SetColorDescriptionInfo(description.Get());
    }
    platform::ComPtr<IRovaVideoFrame> rgb;
    hr = CreateRovaSystemMemoryVideoFrame(rgb.ReleaseAndGetAddressOf(), format.Get(), nullptr);
    if (FAILED(hr)) return hr;
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(rgb.Get());
    BYTE* pixels = memory->GetBufferPointer();
    // Copied row by row, since the frame's stride may differ from the picture's: at 320 pixels
    // each row moves 1280 bytes and leaves any padding alone.
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels + y * format->GetStride(), picture.constScanLine(y), static_cast<std::size_t>(width) * 4);
    // Counted before the conversion, so a request counts once whether or not it is converted, and
    // also if the conversion then fails.
    ++made_;
    if (fourCC == VideoFourCC_BGR4) {
      *out = rgb.Detach();
      return S_OK;
    }
    // Cloned so that the target format starts from the same size, rate, field order and colours,
    // with the FourCC then replaced.
    platform::ComPtr<IRovaVideoInfo> converted;
    if (FAILED(hr = format->Clone(converted.ReleaseAndGetAddressOf())) || FAILED(hr = converted->SetFourCC(fourCC)))
      return hr;
    platform::ComPtr<IRovaVideoFrame> frame;
    hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), converted.Get(), nullptr);
    platform::ComPtr<IRovaStretch> stretcher;
    // Each step runs only if the one before it succeeded, so the first failure is what the caller
    // gets.
    if (SUCCEEDED(hr)) hr = CreateRovaStretch(stretcher.ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) hr = stretcher->StretchFrame(rgb.Get(), frame.Get(), 2);
    if (SUCCEEDED(hr)) *out = frame.Detach();
    return hr;
  }

  std::atomic<int> made_{0};
};
