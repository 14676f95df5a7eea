/*
 * Describes the programs and streams of an MPEG file and opens parsers for them. Open probes the
 * file, fills table_ and, unless the settings say otherwise, indexes the packets. Its input is
 * closed on return; the table stays, with the path, I/O record and callbacks that NewParser hands
 * to Mpeg2StreamParser::Open. Callers name a stream by its program and its position in that
 * program, which Find turns into a table entry.
 */
#include "platform/codecsdk/Mpeg2Demux.h"

#include <new>
#include <string_view>

extern "C" {
#include <libavutil/opt.h>
}

#include "platform/codecsdk/Mpeg2StreamParser.h"
#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/Mpeg2StreamTable.h"
#include "platform/com/Boundary.h"

namespace platform::codecsdk {

Mpeg2Demux::Mpeg2Demux(const ExternalIo& io, const wchar_t* path, AVIOInterruptCB interrupt, ReadFailureCB readFailure)
    : io_(io),
      path_(path),
      interrupt_(interrupt),
      readFailure_(readFailure),
      table_(std::make_unique<Mpeg2StreamTable>()) {}

Mpeg2Demux::~Mpeg2Demux() = default;

HRESULT Mpeg2Demux::Open(const ExternalIo& io, const wchar_t* path, const Mpeg2DemuxSettings& settings,
                         AVIOInterruptCB interrupt, ReadFailureCB readFailure, std::unique_ptr<Mpeg2Demux>& out) {
  return GuardResult([&] {
    if (!path) return E_POINTER;
    std::unique_ptr<ExternalIoInput> input;
    HRESULT hr = ExternalIoInput::Open(io, path, kFormats, interrupt, readFailure, input);
    if (FAILED(hr)) return hr;
    // Program streams announce their streams only as their packets come.
    if (avformat_find_stream_info(input->Format(), nullptr) < 0) return E_FAIL;
    std::unique_ptr<Mpeg2Demux> demux(new (std::nothrow) Mpeg2Demux(io, path, interrupt, readFailure));
    if (!demux) return E_OUTOFMEMORY;
    DescribeMpeg2Streams(*input->Format(), *demux->table_);
    std::int64_t packetSize = 0;
    // ts_packetsize belongs to FFmpeg's mpegts demuxer and not to the format context itself, so
    // the search must go into child objects. packetSize_ has to be set before the index source
    // below is built from it.
    if (std::string_view(input->Format()->iformat->name) == "mpegts" &&
        av_opt_get_int(input->Format(), "ts_packetsize", AV_OPT_SEARCH_CHILDREN, &packetSize) >= 0) {
      demux->packetSize_ = static_cast<std::int32_t>(packetSize);
    }
    if (!settings.noIndexMode) {
      const Mpeg2IndexSource source{io, demux->path_.c_str(), kFormats, interrupt, readFailure, {}, demux->packetSize_};
      hr = IndexMpeg2Streams(input->Format(), source, settings.indexRangeBytes, settings.maxIndexedPackets,
                             *demux->table_);
      if (FAILED(hr)) return hr;
      // Only S_OK counts as indexed. Another success code, such as S_FALSE, keeps the demuxer but
      // leaves it unindexed, and a program stream then goes on to the measuring step.
      demux->indexed_ = hr == S_OK;
    }
    // "mpeg" is FFmpeg's name for its program stream demuxer. This step runs both when indexing
    // was turned off and when it ended without S_OK.
    if (!demux->indexed_ && std::string_view(input->Format()->iformat->name) == "mpeg") {
      hr = MeasureMpeg2VideoEnds(input->Format(), *demux->table_);
      if (FAILED(hr)) return hr;
    }
    // Assigned last, so a failure leaves out as the caller passed it.
    out = std::move(demux);
    return S_OK;
  });
}

std::int32_t Mpeg2Demux::ProgramCount() const { return static_cast<std::int32_t>(table_->programs.size()); }

HRESULT Mpeg2Demux::GetProgramStreamCount(std::int32_t program, std::int32_t* streams) const {
  if (!streams) return E_POINTER;
  if (program < 0 || program >= ProgramCount()) return E_INVALIDARG;
  *streams = static_cast<std::int32_t>(table_->programs[static_cast<std::size_t>(program)].size());
  return S_OK;
}

const Mpeg2DemuxStream* Mpeg2Demux::Find(std::int32_t program, std::int32_t stream) const {
  if (program < 0 || program >= ProgramCount()) return nullptr;
  // A program holds indices into the one stream array: if program 0 lists {0, 2}, Find(0, 1) reads
  // 2 and returns streams[2].
  const std::vector<std::size_t>& members = table_->programs[static_cast<std::size_t>(program)];
  if (stream < 0 || static_cast<std::size_t>(stream) >= members.size()) return nullptr;
  return table_->streams[members[static_cast<std::size_t>(stream)]].get();
}

HRESULT Mpeg2Demux::GetStreamFormat(std::int32_t program, std::int32_t stream, Mpeg2StreamFormat& format) const {
  const Mpeg2DemuxStream* found = Find(program, stream);
  if (!found) return E_INVALIDARG;
  format = found->format;
  return S_OK;
}

HRESULT Mpeg2Demux::NewParser(std::int32_t program, std::int32_t stream,
                              std::unique_ptr<Mpeg2StreamParser>& out) const {
  const Mpeg2DemuxStream* found = Find(program, stream);
  if (!found) return E_INVALIDARG;
  // The parser is given the stream's id, since the program and position are meaningful only to
  // table_.
  return Mpeg2StreamParser::Open(io_, path_.c_str(), found->id, found->packets, found->hdmv, interrupt_, readFailure_,
                                 out);
}

}  // namespace platform::codecsdk
