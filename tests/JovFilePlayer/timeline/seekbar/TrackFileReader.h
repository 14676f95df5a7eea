/*
 * Gives the waveform and seek bar code two in-memory readers, both of which leave the audio work
 * to a PcmFileReader built with the same format arguments. The track's reader gets its PCM at
 * construction, so it can answer audio calls at once and its Open does nothing. The opening reader
 * looks its PCM up by path in a map it shares with its creator, so Open must succeed before any
 * audio call. Neither delivers video frames: GetVideoBuffer answers E_NOTIMPL in both. Overlays
 * live in a plain list that is filled, read by index and cleared as a whole.
 */
#pragma once
// The readers of the seek bar's test movies. TrackFileReader is the
// player's reader of a file on a track: its path, PCM audio for the
// waveform, and image overlays that count how often they were cleared.
// OpeningReader is the waveform pass's own reader, which finds the PCM of
// the movie it opens.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "../waveform/PcmFileReader.h"
#include "RovaVideoInfo.h"

class TrackFileReader final : public platform::ComObject<IRovaFileReader, IRovaFileReaderImageOverlayControl> {
 public:
  // frames: what the reader says its video holds (0: none to make thumbnails of).
  TrackFileReader(std::wstring path, std::vector<std::uint8_t> pcm, INT frames)
      : path_(std::move(path)), audio_(MakeAudio(std::move(pcm))), frames_(frames) {}

  // Both readers build their audio with this rate, so the same PCM has the same length whichever
  // of them serves it.
  static constexpr INT kRate = 8000;
  int Cleared() const { return cleared_; }

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  // Lends a pointer into path_, which is set once at construction; it stays valid as long as this
  // reader lives and the caller must not free it.
  HRESULT GetPath(const wchar_t** path) noexcept override {
    *path = path_.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  // Builds a new description on each call: 320 by 240 pixels at 30000/1001, about 29.97 frames a
  // second. *out is written only once the description is complete, and Detach hands the reference
  // over to the caller.
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    platform::ComPtr<IRovaVideoInfo> format;
    HRESULT hr = CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = format->SetFourCC(VideoFourCC_BGR4))) return hr;
    format->SetSize(RovaMakePair(320u, 240u));
    format->SetFrameRate(RovaMakePair(30000u, 1001u));
    *out = format.Detach();
    return S_OK;
  }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT* frames) noexcept override {
    *frames = frames_;
    return S_OK;
  }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override { return audio_->GetAudioInfo(out); }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64* length) noexcept override { return audio_->GetAudioLength(length); }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override {
    return audio_->GetAudioBuffer(position, buffer, count, delivered, option);
  }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

  // Overlays are appended, so an index is the order of adding. The UINT64 argument is not kept,
  // and the calls that would look one up by it answer E_NOTIMPL.
  HRESULT AddOverlay(INT start, INT end, IRovaImageOverlay* image, UINT64) noexcept override {
    overlays_.push_back({start, end, platform::ComPtr<IRovaImageOverlay>(image)});
    return S_OK;
  }
  INT GetOverlayCount() noexcept override { return static_cast<INT>(overlays_.size()); }
  // The index is checked before anything is written. Start, end and image may each be null when
  // the caller does not want them; the last out parameter is never filled in.
  HRESULT GetOverlay(INT index, INT* start, INT* end, IRovaImageOverlay** image, UINT64*) noexcept override {
    if (index < 0 || index >= GetOverlayCount()) return E_INVALIDARG;
    const Overlay& overlay = overlays_[static_cast<std::size_t>(index)];
    if (start) *start = overlay.start;
    if (end) *end = overlay.end;
    if (image) overlay.image.CopyTo(image);
    return S_OK;
  }
  HRESULT FindOverlay(UINT64, INT*, INT*, IRovaImageOverlay**) noexcept override { return E_NOTIMPL; }
  HRESULT RemoveOverlay(INT) noexcept override { return E_NOTIMPL; }
  HRESULT RemoveOverlayById(UINT64) noexcept override { return E_NOTIMPL; }
  // Counts calls, not overlays: clearing an empty list still adds one to Cleared().
  HRESULT ClearOverlays() noexcept override {
    overlays_.clear();
    ++cleared_;
    return S_OK;
  }

 private:
  struct Overlay {
    INT start, end;
    platform::ComPtr<IRovaImageOverlay> image;
  };
  // Static, because it runs in the constructor's initialiser list while the object's other members
  // are still being set up.
  static platform::ComPtr<PcmFileReader> MakeAudio(std::vector<std::uint8_t> pcm) {
    return platform::ComPtr<PcmFileReader>(new PcmFileReader(kRate, 16, 2, std::move(pcm)));
  }

  std::wstring path_;
  platform::ComPtr<PcmFileReader> audio_;
  std::vector<Overlay> overlays_;
  // Atomic, so Cleared() can be read on one thread while another clears the overlays.
  std::atomic<int> cleared_{0};
  INT frames_;
};

class OpeningReader final : public platform::ComObject<IRovaFileReader> {
 public:
  explicit OpeningReader(const std::map<std::wstring, std::vector<std::uint8_t>>& pcms) : pcms_(pcms) {}

  // The path must match a key of the map exactly. An unknown path gives E_FAIL and leaves inner_
  // as it was; a successful Open replaces it.
  HRESULT Open(const wchar_t* path, UINT, ID3D11Device*, platform::Event*) noexcept override {
    const auto found = pcms_.find(path);
    if (found == pcms_.end()) return E_FAIL;
    inner_ = platform::ComPtr<PcmFileReader>(new PcmFileReader(TrackFileReader::kRate, 16, 2, found->second));
    return S_OK;
  }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetPath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  // Like the other audio calls, goes straight to inner_, which is null until an Open has
  // succeeded.
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override { return inner_->GetAudioInfo(out); }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64* length) noexcept override { return inner_->GetAudioLength(length); }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override {
    return inner_->GetAudioBuffer(position, buffer, count, delivered, option);
  }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

 private:
  // A reference, not a copy: the map must outlive the reader, and entries added to it later can be
  // opened too.
  const std::map<std::wstring, std::vector<std::uint8_t>>& pcms_;
  platform::ComPtr<PcmFileReader> inner_;
};
