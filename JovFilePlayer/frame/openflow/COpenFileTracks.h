#pragma once
// The tracks an open adds to the timeline player, built before the open
// starts: from a content description file's channels, movies and sections
// (pairing proxy channels with their main channels, placing every file on a
// timeline whose origin is the recording's or the first movie's start), or
// from plain movie paths on one track.
//
// Threads: built on the UI thread; the open's worker reads the result.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JovFilePlayer/frame/openflow/MovieTrackInfo.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "PaxContentParser.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class COpenFileTracks {
 public:
  // The player only hears the recording's length (SetMinimumDuration).
  COpenFileTracks(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovLogWriter* log,
                  IRovaTimeLineFilePlayer* player);

  // The content file's channels as tracks; channel names get one entry per
  // track. movieFileCount: the files found.
  void SetContent(const std::wstring& contentPath, IPaxContentParser* parser, INT& movieFileCount,
                  std::vector<std::wstring>& channelNames);
  // Plain movies, in the order given, on one track.
  void SetMovieFiles(const std::vector<std::wstring>& paths, std::vector<std::wstring>& channelNames);

  // The tracks in timeline order, proxy tracks left out.
  const std::vector<MOVIE_TRACK_INFO_PTR>& Tracks() const { return tracks_; }
  // One entry per track; null where the track has no share credentials.
  std::vector<std::shared_ptr<CNetConnector>> ShareConnections() const;
  INT TotalFileCount() const;

  // The recording's start in local time; a plain movies' open learns it
  // from the first file once the player knows that file's length.
  const std::optional<SYSTEMTIME>& RecordStartTime() const { return recordStartTime_; }
  void SetRecordStartTime(const SYSTEMTIME& time) { recordStartTime_ = time; }
  // The first plain movie's last write, in UTC file-time ticks.
  const std::optional<LONGLONG>& FirstMovieFileTime() const { return firstMovieFileTime_; }
  // Timeline origin minus recording start, in 27 MHz ticks.
  INT64 OriginOffset() const { return originOffset_; }

  // The channels as tracks, one per channel (the first only without the
  // multi-track feature) or one per channel and movie type.
  void ParserContentChannel(const std::wstring& contentFolder, std::vector<MOVIE_TRACK_INFO_PTR>& tracks,
                            INT& fileCounter, INT64& earliestStart, std::vector<std::wstring>& channelNames);
  void ParserContentChannelPerMovieType(const std::wstring& contentFolder, std::vector<MOVIE_TRACK_INFO_PTR>& tracks,
                                        INT& fileCounter, INT64& earliestStart,
                                        std::vector<std::wstring>& channelNames);
  // The tracks that are not proxies of another, their files paired with the
  // proxy's when counts and multi-save IDs agree. keptIndexes: the index in
  // all of each main track.
  void ParseProxyMovieTrackInfoList(const std::vector<MOVIE_TRACK_INFO_PTR>& all,
                                    std::vector<MOVIE_TRACK_INFO_PTR>& mainTracks, std::vector<size_t>& keptIndexes);

 private:
  struct ChannelFiles;

  void AddChannelFiles(const ChannelFiles& source, _MOVIE_TRACK_INFO& track, INT& fileCounter, INT64& earliestStart);
  void AddFile(const ChannelFiles& source, IHdpMovie* movie, IHdpMovieItem* item, IHdpMovieFileSection* section,
               _MOVIE_TRACK_INFO& track, INT& fileCounter, INT64& earliestStart);
  void CheckMarkFiles(IHdpChannel* channel, const std::wstring& contentFolder, _MOVIE_TRACK_INFO& track);
  std::optional<LONGLONG> ReadRecordTime(bool start);
  void PlaceOnTimeline(INT64 earliestStart, INT64 recordStart);

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  CJovLog log_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  platform::ComPtr<IPaxContentParser> parser_;
  std::vector<MOVIE_TRACK_INFO_PTR> tracks_;
  std::optional<SYSTEMTIME> recordStartTime_;
  std::optional<LONGLONG> firstMovieFileTime_;
  INT64 originOffset_ = 0;
};
