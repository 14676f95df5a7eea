#pragma once
// The timeline player: up to four tracks of movie files on one timeline,
// opened in one call, shown through one preview and played by the base's
// clock. The host adds files to tracks, opens them, makes the preview and
// then drives playback.
// Threads: the main lock (the base's player lock) guards opening, the
// preview, the window and mode operations and the frame queries; the
// additions, counts, selection and stored preview settings take no lock and
// belong to the host's thread.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RovaPlayer/control/CFilePlayerBase.h"
#include "RovaPlayer/timeline/ReaderLibrary.h"
#include "RovaPlayer/timelineaudio/TimelineAudioBlocks.h"
#include "RovaPlayer/track/CTrackReader.h"
#include "RovaPreview.h"
#include "RovaTimeLineFilePlayer.h"
#include "RovaTool.h"

class CTimeLineFilePlayer final : public CFilePlayerBase,
                                  public IRovaTimeLineFilePlayer,
                                  public IRovaTimeLineFilePlayer2,
                                  public IRovaTimeLineFilePlayer3,
                                  public IRovaTimeLineFilePlayer4,
                                  public IRovaTimeLineFilePlayer5,
                                  public IRovaPlayerTrackSelection,
                                  public IRovaTimeLineProxyFilePlayer,
                                  public IRovaPlayerPreviewControl,
                                  public IRovaPlayerPreviewControl2 {
 public:
  static constexpr INT kTrackSlots = 4;
  // Key of a file reader's user data that holds the host's value.
  static constexpr INT kUserValueKey = 1000;
  // Key of a frame's user data: 1 when decoded for the position.
  static constexpr INT kDecodedKey = 1001;

  // Makes the preview the tracks are shown in (CreateRovaPreview's form).
  using PreviewMaker = std::function<HRESULT(IRovaPreview** out, INT flags, IRovaLogger* logger)>;

  explicit CTimeLineFilePlayer(IRovaLogger* logger);
  // The same, with the sound going to the outputs makeOutput gives instead
  // of the system's sound device and, when makePreview is given, the
  // pictures to the previews it makes instead of the preview host's.
  CTimeLineFilePlayer(IRovaLogger* logger, AudioOutputMaker makeOutput, PreviewMaker makePreview = nullptr);
  ~CTimeLineFilePlayer() override;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return CFilePlayerBase::QueryInterface(iid, out); }
  ULONG AddRef() noexcept override { return CFilePlayerBase::AddRef(); }
  ULONG Release() noexcept override { return CFilePlayerBase::Release(); }

  HRESULT Initialize() override;
  HRESULT Uninitialize() override;

  // IRovaTimeLineFilePlayer
  HRESULT AddFile(INT track, INT64 position, const wchar_t* path, void* userPointer,
                  UINT64 userValue) noexcept override;
  HRESULT OpenFiles(OpenFileStatusCallback callback, UINT64 context, UINT flags,
                    platform::Event* cancel) noexcept override;
  HRESULT CreatePreview() noexcept override;
  HRESULT Close() noexcept override;
  HRESULT GetTrackCount(INT* count) noexcept override;
  HRESULT GetFileCount(INT track, INT* count) noexcept override;
  HRESULT GetFileInfo(INT track, INT file, INT* start, INT* end, IRovaFileReader** reader,
                      UINT64* userValue) noexcept override;
  HRESULT SetParentWindow(HWND parent) noexcept override;
  HRESULT SetPreviewPosition(INT x, INT y, INT width, INT height) noexcept override;
  HRESULT GetPreviewWindowRect(RECT* rect) noexcept override;
  HRESULT SetNotifyCallback(PlayerNotifyCallback callback, void* context) noexcept override;
  HRESULT SetMode(INT mode) noexcept override;
  HRESULT GetMode(INT* mode) noexcept override;
  HRESULT SetPlaySpeed(INT code) noexcept override;
  HRESULT GetPlaySpeed(INT* code) noexcept override;
  HRESULT Play() noexcept override;
  HRESULT PlayPause(INT allowResume) noexcept override;
  HRESULT Stop() noexcept override;
  HRESULT GetPlayState(PlayState* state) noexcept override;
  HRESULT SetCurrentFrame(INT frame, INT flags) noexcept override;
  HRESULT GetCurrentFrame(INT* frame) noexcept override;
  HRESULT SelectSingleTrack(INT track) noexcept override;
  INT GetFirstSelectedTrack() noexcept override;
  HRESULT GetTrackFrame(INT track, INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept override;
  HRESULT GetComposedFrame(INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept override;
  HRESULT GetOutputVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetTotalFrameCount(INT* count) noexcept override;
  HRESULT SetLayout(INT code) noexcept override;
  INT GetLayout() noexcept override;
  HRESULT TrackFromPoint(INT x, INT y, INT* track) noexcept override;
  HRESULT Set3DMode(INT track, INT mode) noexcept override;
  INT Get3DMode(INT track) noexcept override;
  HRESULT SetAudioTrack(INT track) noexcept override;
  INT GetAudioTrack() noexcept override;
  HRESULT GetAudioLevel(INT channel, double* level, double* peak) noexcept override;
  INT IsFrameAvailable(INT track, INT frame) noexcept override;
  HRESULT SetTrackCount(INT count) noexcept override;
  HRESULT SetTrackTag(INT track, UINT64 value) noexcept override;
  HRESULT GetTrackTag(INT track, UINT64* value) noexcept override;

  // IRovaTimeLineFilePlayer2 to 5
  HRESULT GetFileInfoAtFrame(INT track, INT frame, INT* start, INT* end, IRovaFileReader** reader,
                             UINT64* userValue) noexcept override;
  HRESULT SetMinimumDuration(INT64 ticks) noexcept override;
  HRESULT AddFileSection64(INT track, INT64 position, INT64 startTicks, INT64 lengthTicks, const wchar_t* path,
                           void* userPointer, UINT64 userValue) noexcept override;
  HRESULT AddFileSection32(INT track, INT64 position, INT startFrame, INT frameCount, const wchar_t* path,
                           void* userPointer, UINT64 userValue) noexcept override;
  HRESULT AddAllowedVideoFormats(const INT* codes, INT count) noexcept override;
  HRESULT AddAllowedAudioFormats(const INT* codes, INT count) noexcept override;
  HRESULT AddAllowedContainerFormats(const INT* codes, INT count) noexcept override;
  HRESULT ClearAllowedVideoFormats() noexcept override;
  HRESULT ClearAllowedAudioFormats() noexcept override;
  HRESULT ClearAllowedContainerFormats() noexcept override;

  // IRovaPlayerTrackSelection
  HRESULT SelectTrack(INT track) noexcept override;
  HRESULT DeselectTrack(INT track) noexcept override;
  INT GetSelectedTrackCount() noexcept override;
  INT GetSelectedTrack(INT index) noexcept override;

  // IRovaTimeLineProxyFilePlayer
  HRESULT AddFileWithProxy(INT track, INT64 position, const wchar_t* path, void* userPointer, UINT64 userValue,
                           const wchar_t* proxyPath) noexcept override;

  // IRovaPlayerPreviewControl, IRovaPlayerPreviewControl2
  HRESULT SetTrackAspect(INT track, INT mode) noexcept override;
  HRESULT SetTrackDeinterlace(INT track, INT code) noexcept override;
  HRESULT SetTrackPauseField(INT track, INT code) noexcept override;
  HRESULT SetTrackRotation(INT track, INT degrees) noexcept override;
  INT GetTrackRotation(INT track) noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;
  HRESULT GetTotalFrames(INT* total) override;
  HRESULT RenderAt(INT64 position, IRovaVideoFrameTuple* tuple, INT step) override;
  HRESULT RenderAudioAt(INT64 position, IRovaAudioFrame* audio, INT step) override;

 private:
  struct ADDED_FILE {
    static std::shared_ptr<ADDED_FILE> Make(INT64 position, const wchar_t* path, void* userPointer, UINT64 userValue) {
      auto file = std::make_shared<ADDED_FILE>();
      file->position = position;
      file->path = path;
      file->userPointer = userPointer;
      file->userValue = userValue;
      return file;
    }
    INT64 position;
    std::wstring path;
    void* userPointer;
    UINT64 userValue;
    platform::ComPtr<IRovaFileReader> reader;
    std::wstring proxyPath;
    std::optional<std::pair<INT64, INT64>> timeSection;
    std::optional<std::pair<INT, INT>> frameSection;
  };
  struct TrackSlot {
    platform::ComPtr<ID3D11Device> device;
    std::vector<std::shared_ptr<ADDED_FILE>> files;
  };
  struct BuiltTrack {
    std::shared_ptr<CTrackReader> reader;
    UINT64 tag = 0;
  };
  struct Status;

  bool IsBuiltTrack(INT track) const noexcept { return track >= 0 && track < static_cast<INT>(tracks_.size()); }
  [[nodiscard]] HRESULT AddAddedFile(INT track, std::shared_ptr<ADDED_FILE> file);
  [[nodiscard]] HRESULT DescribeFile(INT track, INT file, INT* start, INT* end, IRovaFileReader** reader,
                                     UINT64* userValue);
  UINT DecodeFlags() const { return (CFilePlayerBase::GetMode() & PlayerMode_DecodeFlag) ? 2u : 0u; }
  template <typename Control>
  platform::ComPtr<Control> PreviewControl() noexcept;
  // Sets a track's value on the preview's Control and shows the track's
  // picture again with it.
  template <typename Control>
  [[nodiscard]] HRESULT SetTrackPreviewValue(INT track, INT value);

  // Opening, in the order OpenFiles runs them.
  [[nodiscard]] HRESULT ParseFiles(OpenFileStatusCallback callback, UINT64 context, platform::Event* cancel,
                                   bool* highBitDepth);
  [[nodiscard]] HRESULT FinishParsedFile(ADDED_FILE& file, bool* highBitDepth);
  [[nodiscard]] HRESULT OpenDummy();
  HRESULT CreateD3D11Device(ID3D11Device** out);
  [[nodiscard]] HRESULT BuildOutputFormat();
  [[nodiscard]] HRESULT BuildTracks(OpenFileStatusCallback callback, UINT64 context);
  [[nodiscard]] bool MatchFrameRate(ADDED_FILE& file);
  void DropTracks();

  // The composed picture: each track's picture in 'AYUV' (null where there
  // is none) and the size of the tallest track format; E_FAIL when no track
  // gave a picture.
  [[nodiscard]] HRESULT DecodeComposedTracks(INT frame, std::vector<platform::ComPtr<IRovaVideoFrame>>* pictures,
                                             UINT64* size);
  // Each track's rectangle in a composed picture of size, from the
  // preview's; empty where the preview gives none.
  std::vector<RECT> ComposedRectangles(UINT64 size);

  IRovaLogger* const logger_;
  const CRovaLog log_;
  const AudioOutputMaker makeOutput_;
  const PreviewMaker makePreview_;
  ReaderFactories factories_;
  std::array<TrackSlot, kTrackSlots> slots_;
  std::vector<BuiltTrack> tracks_;
  UINT openFlags_ = 0;
  HWND parent_ = 0;
  RECT previewRect_{-1, -1, -1, -1};
  bool preferHighestRate_ = true;
  UINT outputFourCC_ = 0;
  platform::ComPtr<IRovaVideoInfo> outputFormat_;
  std::atomic<INT> layout_{0};
  std::atomic<INT> audioTrack_{0};
  INT minimumTrackCount_ = 0;
  std::atomic<INT64> minimumDuration_{0};
  std::vector<INT> selection_;
  std::array<INT, kTrackSlots> aspect_{0, 0, 0, 0};
  std::array<INT, kTrackSlots> deinterlace_{10, 10, 10, 10};
  std::array<INT, kTrackSlots> pauseField_{2, 2, 2, 2};
  std::vector<UINT> allowedVideo_;
  std::vector<UINT> allowedAudio_;
  std::vector<UINT> allowedContainer_;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  platform::ComPtr<IRovaPreview> preview_;
  platform::ComPtr<IRovaPlaybackEngine> engine_;
  platform::ComPtr<IRovaThreadPool> workers_;
  std::unique_ptr<TimelineAudioBlocks> audioBlocks_;
};
