#include "JovExEncode/stillcompositor/CStillCompositor.h"

#include <QPainter>
#include <algorithm>

#include "JovExEncode/stillcompositor/StillPlacement.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "platform/com/ComPtr.h"
#include "platform/ipp/Ippi.h"

namespace {

using platform::codecsdk::UccFrame;
using platform::codecsdk::UccFrameDescriptor;
using platform::codecsdk::UccSettings;

constexpr INT kProgressive = 2;
constexpr INT kStillFit0 = 0;
// The work buffer starts at a standard-definition frame and only grows.
constexpr std::size_t kInitialWorkBytes = 720 * 480 * 4;
// Overlays that cover a part of the frame have only that part converted and
// written back, so the rest keeps its pixels exactly. Parts start and end on
// this grid (whole chroma samples of both fields), and the conversion takes
// in this many pixels more on each side than it writes back: more than the
// converters' filters reach (a cubic each way, twice as far down a field), so
// what is written back is what converting the whole frame makes of it.
constexpr int kPartGrid = 16;
constexpr int kPartMargin = 32;
// An interlaced frame is converted field by field only when each field
// keeps whole chroma rows; a part keeps that choice when the frame's
// height is a multiple of this.
constexpr INT kFieldPairRows = 8;

// The colour values both sides of a conversion share. Both are described as
// full range, so that the samples keep their levels from one side to the
// other: the work image is at the frame's own levels.
void SetColour(UccFrame& frame, IRovaVideoInfo* format) {
  frame.progressive = format->GetFieldOrder() == kProgressive ? 1 : 0;
  frame.colourPrimaries = frame.transferCharacteristics = frame.matrixCoefficients =
      platform::codecsdk::kUccUnspecified;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(format->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    const auto known = [](INT code) { return code < 0 ? platform::codecsdk::kUccUnspecified : code; };
    frame.colourPrimaries = known(colour->GetColorPrimaries());
    frame.transferCharacteristics = known(colour->GetTransferCharacteristics());
    frame.matrixCoefficients = known(colour->GetMatrixCoefficients());
  }
  frame.range = platform::codecsdk::kUccRangeFull;
  frame.matrixCoefficients = platform::codecsdk::UccPictureMatrix(frame.matrixCoefficients, format->GetHeight());
}

// pixels as a picture of width x height, cut to part (in its pixels).
bool Bind(UccFrame& frame, BYTE* pixels, UINT fourCC, INT width, INT height, INT stride, const QRect& part) {
  UccFrameDescriptor descriptor;
  const INT strides[4] = {stride, 0, 0, 0};
  if (FillUccFrameDescriptor(&descriptor, static_cast<UINT>(width), static_cast<UINT>(height), fourCC, strides) != 0)
    return false;
  if (part != QRect(0, 0, width, height) &&
      CropUccFrameDescriptor(&descriptor, static_cast<UINT>(part.left()), static_cast<UINT>(part.top()),
                             static_cast<UINT>(width - part.left() - part.width()),
                             static_cast<UINT>(height - part.top() - part.height())) != 0)
    return false;
  return platform::codecsdk::UCC_InitFrameBuffer(&frame, pixels, &descriptor) == 0;
}

bool Bind(UccFrame& frame, BYTE* pixels, UINT fourCC, INT width, INT height, INT stride) {
  return Bind(frame, pixels, fourCC, width, height, stride, QRect(0, 0, width, height));
}

// area widened to the grid of converted parts, within frame.
QRect OnPartGrid(const QRect& area, const QRect& frame) {
  const auto down = [](int value) { return value / kPartGrid * kPartGrid; };
  const auto up = [](int value) { return (value + kPartGrid - 1) / kPartGrid * kPartGrid; };
  const int left = down(std::max(area.left(), 0)), top = down(std::max(area.top(), 0));
  return QRect(left, top, up(area.left() + area.width()) - left, up(area.top() + area.height()) - top)
      .intersected(frame);
}

// Blends the cut part of a still onto work. The cut must already lie inside both pictures, since
// nothing is clipped here. With a still 100 pixels wide, sourceX 10 and sourceY 2, reading starts
// at byte (2 x 100 + 10) x 4 = 840.
void ComposeOver(const StillPixels& pixels, const StillCut& cut, QImage& work) {
  const BYTE* source = pixels.bytes.data() + (static_cast<std::size_t>(cut.sourceY) * pixels.width + cut.sourceX) * 4;
  BYTE* destination = work.bits() + static_cast<std::ptrdiff_t>(cut.y) * work.bytesPerLine() + cut.x * 4;
  // The destination is also the lower layer, so the blend happens in place. The premultiplied
  // operation matches colours that PrepareStillPixels has already multiplied by their alpha.
  ippiAlphaComp_8u_AC4R(source, pixels.width * 4, destination, static_cast<int>(work.bytesPerLine()), destination,
                        static_cast<int>(work.bytesPerLine()), {cut.width, cut.height}, ippAlphaOverPremul);
}

}  // namespace

CStillCompositor::CStillCompositor(ITeskLogger* logger, IRovaLogger* mediaLogger)
    : log_(logger), bridge_(mediaLogger, false) {}

CStillCompositor::~CStillCompositor() {
  if (toWork_) platform::codecsdk::UCC_Destroy(toWork_);
  if (fromWork_) platform::codecsdk::UCC_Destroy(fromWork_);
  if (partCopy_) platform::codecsdk::UCC_Destroy(partCopy_);
}

HRESULT CStillCompositor::Initialize(const std::vector<std::shared_ptr<_COMPOSITE_INFO>>& overlays) {
  for (const auto& overlay : overlays) {
    _COMPOSITE_INFO2 entry;
    entry.info = overlay;
    const std::wstring& path = overlay->path;
    if (path.empty()) log_.Error(L"composite still path is not set");
    if (path.empty() || (path.front() == L'<' && path.back() == L'>')) {
      SetupMask(entry);
    } else if (const HRESULT loaded = LoadStillFile(entry); FAILED(loaded)) {
      return loaded;
    }
    entries_.push_back(std::move(entry));
  }
  work_.reserve(kInitialWorkBytes);
  toWork_ = platform::codecsdk::UCC_Create(bridge_.Callbacks());
  fromWork_ = platform::codecsdk::UCC_Create(bridge_.Callbacks());
  partCopy_ = platform::codecsdk::UCC_Create(bridge_.Callbacks());
  if (!toWork_ || !fromWork_ || !partCopy_) {
    log_.Error(L"UCC_Create() error");
    return E_FAIL;
  }
  return S_OK;
}

void CStillCompositor::SetupMask(_COMPOSITE_INFO2& entry) {
  entry.still.reset();
  entry.kind = MaskKindOf(entry.info->path);
  if (entry.kind == OverlayKind::Unknown) log_.Error(L"unknown mask set : %s", entry.info->path.c_str());
  // A mosaic gets an empty brush here, which DrawOverlay does not use.
  entry.brush = MaskBrush(entry.kind, entry.info->opacity);
}

HRESULT CStillCompositor::LoadStillFile(_COMPOSITE_INFO2& entry) {
  // The leading :: selects the free function; without it the name would find this method.
  entry.still = ::LoadStillFile(entry.info->path);
  if (!entry.still) {
    log_.Error(L"composite still load failed : %s", entry.info->path.c_str());
    return E_FAIL;
  }
  entry.kind = OverlayKind::Still;
  // The decoded still is kept beside these pixels, so that other sizes are scaled from the
  // original and not from levels already reduced and premultiplied.
  entry.prepared = PrepareStillPixels(*entry.still, entry.info->opacity);
  return S_OK;
}

HRESULT CStillCompositor::CompositeFrame(INT index, IRovaVideoFrame* frame) {
  if (!frame) return E_POINTER;
  const auto active = [index](const _COMPOSITE_INFO2& entry) {
    return index >= 0 && entry.info->inFrame <= index && index < entry.info->outFrame;
  };
  // A frame no overlay covers keeps its pixels exactly.
  if (std::none_of(entries_.begin(), entries_.end(), active)) return S_OK;

  platform::ComPtr<IRovaVideoInfo> format;
  if (const HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  if (!memory || !memory->GetBufferPointer()) return E_FAIL;
  const INT width = format->GetWidth(), height = format->GetHeight();
  const UINT fourCC = format->GetFourCC();

  UccFrame picture{};
  if (!Bind(picture, memory->GetBufferPointer(), fourCC, width, height, format->GetStride())) {
    // A format the converter cannot describe cannot be drawn on; the frame
    // is encoded as it is.
    if (!warnedFormat_) log_.Warn(L"composite skipped, frame format not supported : %08x", fourCC);
    warnedFormat_ = true;
    return S_FALSE;
  }
  const QRect whole(0, 0, width, height);
  QRect drawn;
  for (const _COMPOSITE_INFO2& entry : entries_)
    if (active(entry)) drawn |= DrawnArea(entry, whole);
  if (drawn.isEmpty()) return S_OK;
  const QRect written = OnPartGrid(drawn, whole);
  const QRect converted = OnPartGrid(written.adjusted(-kPartMargin, -kPartMargin, kPartMargin, kPartMargin), whole);
  const bool fieldsKept = format->GetFieldOrder() == kProgressive || height % kFieldPairRows == 0;

  work_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  UccFrame image{};
  if (!Bind(image, work_.data(), VideoFourCC_BGRA, width, height, width * 4)) return E_FAIL;
  SetColour(picture, format.Get());
  SetColour(image, format.Get());
  UccFrame picturePart{}, imagePart{};
  const bool inParts =
      converted != whole && fieldsKept &&
      Bind(picturePart, memory->GetBufferPointer(), fourCC, width, height, format->GetStride(), converted) &&
      Bind(imagePart, work_.data(), VideoFourCC_BGRA, width, height, width * 4, converted);
  if (inParts) {
    SetColour(picturePart, format.Get());
    SetColour(imagePart, format.Get());
  }
  if (const HRESULT hr = inParts ? Convert(toWork_, imagePart, picturePart) : Convert(toWork_, image, picture);
      FAILED(hr))
    return hr;

  QImage work(work_.data(), width, height, width * 4, QImage::Format_ARGB32);
  const UINT64 pixelAspect = format->GetPixelAspectRatio();
  // Drawn from the last to the first, so the first listed ends on top.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
    if (active(*entry)) DrawOverlay(*entry, work, RovaPairFirst(pixelAspect), RovaPairSecond(pixelAspect));

  if (!inParts) return Convert(fromWork_, picture, image);
  return WriteBack(imagePart, *memory, format.Get(), converted, written);
}

// The converted part of the work image goes back into a picture of its own,
// and the written part of that into the frame.
HRESULT CStillCompositor::WriteBack(const UccFrame& imagePart, IRovaSystemMemoryVideoFrame& memory,
                                    IRovaVideoInfo* format, const QRect& converted, const QRect& written) {
  const UINT fourCC = format->GetFourCC();
  UccFrameDescriptor descriptor;
  if (FillUccFrameDescriptor(&descriptor, static_cast<UINT>(converted.width()), static_cast<UINT>(converted.height()),
                             fourCC, nullptr) != 0)
    return E_FAIL;
  part_.resize(static_cast<std::size_t>(descriptor.size));
  UccFrame back{}, from{}, to{};
  const QRect inPart = written.translated(-converted.topLeft());
  if (!Bind(back, part_.data(), fourCC, converted.width(), converted.height(), 0) ||
      !Bind(from, part_.data(), fourCC, converted.width(), converted.height(), 0, inPart) ||
      !Bind(to, memory.GetBufferPointer(), fourCC, format->GetWidth(), format->GetHeight(), format->GetStride(),
            written))
    return E_FAIL;
  for (UccFrame* frame : {&back, &from, &to}) SetColour(*frame, format);
  if (const HRESULT hr = Convert(fromWork_, back, imagePart); FAILED(hr)) return hr;
  return Convert(partCopy_, to, from);
}

QRect CStillCompositor::DrawnArea(const _COMPOSITE_INFO2& entry, const QRect& frame) {
  const _COMPOSITE_INFO& info = *entry.info;
  // A still's placement is worked out as it is drawn; it may take the whole
  // frame.
  if (entry.kind == OverlayKind::Still) return frame;
  return MaskArea(info.x, info.y, info.width, info.height, frame.width(), frame.height()).intersected(frame);
}

// A failed check is only logged; the transform is still tried and alone decides the result.
HRESULT CStillCompositor::Convert(platform::codecsdk::UccHandle handle, UccFrame& to, const UccFrame& from) {
  UccSettings settings{};
  if (const int checked = platform::codecsdk::UCC_CheckSettings(bridge_.Callbacks(), &to, &from, &settings, 1))
    log_.Warn(L"UCC_CheckSettings() failed. %d", checked);
  return platform::codecsdk::UCC_Transform(handle, &to, &from, &settings) == 0 ? S_OK : E_FAIL;
}

// An overlay that fails is logged and the others are still drawn. S_FALSE, given for a still
// wholly outside the frame, does not count as a failure and logs nothing.
void CStillCompositor::DrawOverlay(_COMPOSITE_INFO2& entry, QImage& work, INT pixelX, INT pixelY) {
  const _COMPOSITE_INFO& info = *entry.info;
  switch (entry.kind) {
    case OverlayKind::Still: {
      const HRESULT hr =
          info.fit != kStillFit0 ? CompositeStillFit(entry, work, pixelX, pixelY) : CompositeStillNotFit(entry, work);
      if (FAILED(hr) && info.fit != kStillFit0)
        log_.Warn(L"CompositeVideoFrame_StillFileFit() failed. %08x", static_cast<UINT>(hr));
      else if (FAILED(hr))
        log_.Warn(L"CompositeVideoFrame_StillFileNotFit() failed. %08x", static_cast<UINT>(hr));
      break;
    }
    case OverlayKind::Mosaic:
      PaintMosaic(work, MaskArea(info.x, info.y, info.width, info.height, work.width(), work.height()));
      break;
    default: {
      // Solid masks and the hatch end up here. The painter blends by the brush's alpha, clips at
      // the image edges and finishes with this block, before the image is converted back.
      QPainter painter(&work);
      painter.fillRect(MaskArea(info.x, info.y, info.width, info.height, work.width(), work.height()), entry.brush);
      break;
    }
  }
}

HRESULT CStillCompositor::CompositeStillFit(_COMPOSITE_INFO2& entry, QImage& work, INT pixelX, INT pixelY) {
  const _COMPOSITE_INFO& info = *entry.info;
  const StillPixels& own = entry.prepared;
  const StillRect placement =
      FittedStillRect(StartingStillRect(info.x, info.y, info.width, info.height, own.width, own.height), info.fit,
                      work.width(), work.height(), pixelX, pixelY, own.width, own.height);
  // The still is scaled to its whole placement and cut at the frame's edges.
  const StillCut cut = CutToFrame(placement, work.width(), work.height());
  if (cut.Empty()) return S_FALSE;
  const StillPixels* pixels = &own;
  if (placement.width != own.width || placement.height != own.height) {
    // The scaled still is reused while the placement keeps its size, so a steady frame size costs
    // one scaling per entry.
    if (!entry.scaled || entry.scaled->width != placement.width || entry.scaled->height != placement.height) {
      // Capping at one over the bound keeps a huge 64-bit side from wrapping into a small INT. A
      // side of 10000 becomes 8193, which PrepareScaledStill refuses.
      entry.scaled =
          PrepareScaledStill(*entry.still, static_cast<INT>(std::min<INT64>(placement.width, kMaxStillSide + 1)),
                             static_cast<INT>(std::min<INT64>(placement.height, kMaxStillSide + 1)), info.opacity);
      if (!entry.scaled) return E_OUTOFMEMORY;
    }
    pixels = &*entry.scaled;
  }
  ComposeOver(*pixels, cut, work);
  return S_OK;
}

// Draws the still at its own size; the overlay's width and height play no part. An x of -5 cuts
// five columns off the left, while -1 means 0.
HRESULT CStillCompositor::CompositeStillNotFit(_COMPOSITE_INFO2& entry, QImage& work) {
  const _COMPOSITE_INFO& info = *entry.info;
  const StillPixels& own = entry.prepared;
  const StillRect placement{info.x == -1 ? 0 : info.x, info.y == -1 ? 0 : info.y, own.width, own.height};
  const StillCut cut = CutToFrame(placement, work.width(), work.height());
  if (cut.Empty()) return S_FALSE;
  ComposeOver(own, cut, work);
  return S_OK;
}
