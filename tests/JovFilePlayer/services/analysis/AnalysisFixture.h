#pragma once
// A timeline of real folders: track 0 holds clip01.mp4 (frames 0-999) and
// clip02.mp4 (1000-1499) of one folder, track 1 clip01.mp4 again (200-1199)
// and clip03.mp4 of a second folder (1200-1299), all at 30000/1001. Over it
// the real in/out model and marker manager, a product, the player settings
// and a message recorder standing as the main window.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "RovaFileReader.h"
#include "platform/com/ComObject.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

// A movie reader that knows its path and frame rate and nothing else.
class PathReader final : public platform::ComObject<IRovaFileReader> {
 public:
  static platform::ComPtr<PathReader> Create(std::wstring path, INT numerator = 30000, INT denominator = 1001);

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetPath(const wchar_t** path) noexcept override;
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioInfo(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

 private:
  PathReader(std::wstring path, INT numerator, INT denominator);
  std::wstring path_;
  platform::ComPtr<IRovaVideoInfo> format_;
};

// The custom markers of the current preset as (track, frame, name, comment).
struct MarkSeen {
  INT track;
  INT frame;
  std::wstring name;
  std::wstring comment;
  bool operator==(const MarkSeen&) const = default;
};
// An in/out range as (track, in, out).
using RangeSeen = std::tuple<INT, INT, INT>;

class AnalysisFixture : public ::testing::Test {
 public:
  AnalysisFixture();
  ~AnalysisFixture() override;

  std::filesystem::path Movie(const std::string& name) const;
  std::wstring MovieWide(const std::string& name) const;
  // Writes "<movie>.<tag>.tbtag" with the text.
  std::filesystem::path WriteResult(const std::string& movie, const std::string& tag, const std::string& text) const;
  std::vector<MarkSeen> CustomMarkers();
  std::vector<RangeSeen> Ranges();
  // Adds a user's range to the track, as the seek bar does.
  void AddUserRange(INT track, INT in, INT out);
  // The WM_MARKER_LIST_CHANGED messages that reached the main window so far (wParam each).
  std::vector<WPARAM> MarkerMessages() const;

  TemporaryFolder folder_;
  std::filesystem::path movies_;
  std::filesystem::path others_;
  platform::ComPtr<RecordingLogWriter> log_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<FakeTimeLinePlayer> player_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovMarkerManager> markers_;
  INOUT_MANAGER_PTR inOuts_;
  std::vector<RecordedMessage> messages_;
  std::unique_ptr<MessageRecorder> mainWindow_;
};
