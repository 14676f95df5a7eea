#pragma once
// The MP4 multiplexer: takes the access units of its tracks through the
// framework's track buffers, writes them in time order into the media data
// of one file, and at Close writes the movie box in the layout its
// parameters ask for: in space reserved ahead (rewriting the file when the
// box does not fit), ahead of a temporary copy of the media data, or at
// the end. Calls come from one writer thread; the write-out holds the
// muxer's lock.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ZemMuxer/framework/Mutex.h"
#include "ZemMuxer/framework/Muxer.h"
#include "ZemMuxer/mp4/AudioSampleAdapter.h"
#include "ZemMuxer/mp4/Mp4Boxes.h"
#include "ZemMuxer/mp4/VideoSampleAdapter.h"
#include "ZemMuxer/mp4muxer/MP4Chapters.h"
#include "ZemMuxer/mp4muxer/MP4MuxerExParams.h"
#include "ZemMuxer/mp4muxer/MP4TrackSampleTable.h"
#include "ZemMuxer/utilities/File.h"

namespace UMC {

class MP4MuxerEx : public Muxer {
 public:
  MP4MuxerEx() = default;
  ~MP4MuxerEx() override { MP4MuxerEx::Close(); }

  Status Init(MuxerParams* params) override;
  // Writes out what is queued and finishes the file; the first failure of
  // the finish is the result.
  Status Close() override;
  // Commits the sample into the track's buffer and writes out.
  Status UnlockBuffer(MediaData* data, std::int32_t track) override;
  Status PutEndOfStream(std::int32_t track) override;
  Status Flush() override { return MuxData(true); }
  Status GetOutputTime(std::int32_t, double&) override { return UMC_ERR_NOT_IMPLEMENTED; }
  // Writes out what the track buffers hold in time order; with flush also
  // what waits for the other tracks.
  Status MuxData(bool flush);

  // A chapter mark (before Close; ignored unless chapters are on).
  Status SetChapter(double seconds, std::wstring_view title);
  // The time (seconds, the samples' time line) from which the file is
  // shown: the edit lists start every track there, so the samples shown
  // before it are decoded but not shown.
  void SetShownFrom(double seconds) { shownFromSeconds_ = seconds; }
  // The time (seconds, the samples' time line) until which the file is
  // shown: the edit lists end every track there, so the samples shown from
  // it on are decoded but not shown.
  void SetShownUntil(double seconds) { shownUntilSeconds_ = seconds; }
  void SetTimeScale(std::uint32_t unitsPerSecond);
  std::uint32_t GetTimeScale() const { return timeScale_; }
  // The largest size a 32-bit media-data header or chunk offset holds:
  // beyond it the moov-at-end layout starts a new media-data box, the other
  // layouts take a 64-bit header, and chunk offsets take co64. Lowered only
  // by tests, so that these show without writing 4 GiB.
  void SetMediaDataLimit(std::uint64_t bytes) { mediaDataLimit_ = bytes; }

 private:
  enum class Layout { ReservedSpace, TemporaryFile, MovieAtEnd };

  struct Track {
    bool video = false;
    std::int32_t streamType = 0;
    MP4TrackBoxes boxes;
    MP4TrackSampleTable table;
    VideoSampleAdapter videoAdapter;
    AudioSampleAdapter audioAdapter;
  };

  MP4MuxerExParams& Params() { return static_cast<MP4MuxerExParams&>(*params_); }
  std::int32_t NextTrack() const;
  Status WriteOut(std::int32_t index, MediaData& sample);
  Status StartLayout();
  Status WriteMediaDataHeader(DataWriter* writer, File* file);
  Status CloseMediaDataBox();
  Status PutBytes(std::int32_t index, const std::uint8_t* bytes, std::size_t size, std::uint64_t& endPosition);
  // Fragments: whether a video picture of that type starts one, the cut,
  // and a movie fragment of what the tracks' files hold.
  bool FragmentDue(std::int32_t index, std::int32_t pictureType) const;
  Status CutFragment();
  Status WriteFragment();
  Status OpenFragmentFiles();

  // The movie: tables with their offsets moved by shift, chapters placed
  // at chapterBase (offsets relative to the movie box start when
  // chapterAfterMovie), 64-bit offsets when any needs them.
  void BuildMovie(std::int64_t shift);
  void PlaceChapters(std::uint64_t base);
  Status Finish();
  Status FinishMovieAtEnd();
  // With fragmentsFollow the movie box announces fragments and carries no
  // chapters.
  Status FinishTemporaryFile(bool fragmentsFollow = false);
  Status FinishReservedSpace();
  Status Rewrite(std::uint64_t oldDataStart, std::uint64_t oldEnd);
  Status FinishInPlaceAtEnd(std::uint64_t end);
  Status CopyToWriter(DataWriter& writer, File& file, std::uint64_t start, std::uint64_t end);

  Mutex lock_;
  bool initialised_ = false;
  bool configurationsReady_ = false;
  std::uint32_t timeScale_ = 48000;
  double shownFromSeconds_ = -1;
  double shownUntilSeconds_ = -1;
  std::uint64_t mediaDataLimit_ = 0xFFFFFFFF;
  std::vector<std::unique_ptr<Track>> tracks_;  // not movable: each owns sample records
  bool keyPictureSeen_ = false;

  bool layoutStarted_ = false;
  Layout layout_ = Layout::MovieAtEnd;
  bool largeHeaders_ = false;
  std::uint64_t reserved_ = 0;
  // The current media-data box: where its header (and the free box that
  // may grow it to 64 bits) starts, and its payload.
  std::uint64_t headerPosition_ = 0;
  bool freeBoxAhead_ = false;
  std::uint64_t payload_ = 0;
  std::unique_ptr<File> temporary_;

  // Fragmented: after the first fragment boundary, each track's samples go
  // to a file of their own until the next movie fragment takes them.
  bool fragmented_ = false;
  std::uint32_t fragmentSequence_ = 0;
  std::vector<std::unique_ptr<File>> fragmentFiles_;
  // The running size of the header the samples so far need.
  std::uint64_t headerEstimate_ = 0;

  MP4Chapters chapters_;
  MP4MovieBoxes movie_;
  std::vector<std::uint8_t> chapterData_;
};

}  // namespace UMC
