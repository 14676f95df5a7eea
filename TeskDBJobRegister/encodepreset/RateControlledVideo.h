#pragma once
// The codec columns of the video formats with rate control (H.264, HEVC,
// MPEG-2, AV1 and VP9), as one column table per video record: the H.264
// record has the CAVLC switch and its tables the column; the VP9 table has
// no slice count.

#include <vector>

#include "TeskDBJobRegister/encodepreset/PresetColumnTable.h"

template <typename Record>
std::vector<PresetColumn<Record>> RateControlledVideoColumns(bool sliceNum) {
  using Column = PresetColumn<Record>;
  std::vector<Column> columns{
      {L"video_use_vbr", nullptr, nullptr, ByteColumn<&Record::RateControlMode>},
      {L"video_bitrate", nullptr, nullptr, IntegerColumn<&Record::Bitrate>},
      {L"video_max_bitrate", nullptr, nullptr, IntegerColumn<&Record::MaxBitrate>},
      {L"video_cqp", &_TeskDBSchemaInfo::avcAacVideoCqp, L"25", IntegerOrColumn<25, &Record::ConstantQP>},
      {L"video_bitdepth", &_TeskDBSchemaInfo::hevcAacVideoBitdepth, L"8", IntegerOrColumn<8, &Record::BitDepth>},
  };
  if (sliceNum)
    columns.push_back(
        {L"video_slice_num", &_TeskDBSchemaInfo::hevcAacVideoSliceNum, L"0", IntegerOrColumn<0, &Record::SliceNum>});
  for (const Column& column : {
           Column{L"video_profile", nullptr, nullptr, ByteColumn<&Record::Profile>},
           Column{L"video_level", nullptr, nullptr, ByteColumn<&Record::Level>},
           Column{L"video_use_d3d_allocator", nullptr, nullptr, ByteColumn<&Record::bUseD3dAllocator>},
           Column{L"video_use_gpu_encode", nullptr, nullptr, ByteColumn<&Record::EncodeDevice>},
           Column{L"video_encode_quality", nullptr, nullptr, ByteColumn<&Record::EncodeQuality>},
       })
    columns.push_back(column);
  if constexpr (requires(Record record) { record.bUseCavlc; })
    columns.push_back({L"video_use_cavlc", nullptr, nullptr, ByteOrColumn<0, &Record::bUseCavlc>});
  columns.push_back({L"video_gop_num", nullptr, nullptr, IntegerColumn<&Record::GopNum>});
  return columns;
}
