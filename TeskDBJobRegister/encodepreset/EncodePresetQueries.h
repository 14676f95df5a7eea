#pragma once
// The preset queries of encoded formats: each appends one preset per
// enabled row of its table to presets, with its post actions resolved
// against allActions. Optional columns are read only where schema says the
// database has them, a literal otherwise. A NULL gives the fresh record's
// value (a NULL extension keeps the format's default, an empty one
// replaces it); a row whose text does not fit its field is skipped with an
// error line naming only table and id. S_OK, S_FALSE for a tested table
// that is missing ("<table> is not exited" at the info level), E_FAIL after
// a driver failure (logged); presets appended before stay.
//
// Threads: the caller's; one statement at a time on the connection.

#include "TeskDBJobRegister/presetlist/PresetQuery.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"

// Audio-only presets: no video record, no image sub-records, never a
// burn-in record. AAC in MP4 carries its AAC record; PCM in WAVE none.
HRESULT QueryEncoderSetting_AacM4a(ITeskLogger* logger, OdbcConnectionHandle connection,
                                   const _TeskDBSchemaInfo& schema, PresetList& presets,
                                   const PostActionList& allActions);
[[nodiscard]] HRESULT QueryEncoderSetting_PcmWave(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                  const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                  const PostActionList& allActions);

// The video formats: the video records, the watermark, thumbnail and image
// manipulator sub-records; with remove_audio_stream set no audio records at
// all; a burn-in record only when burn_in_timecodes is set.
//
// H.264, HEVC or MPEG-2 video with AAC in MP4 or in a transport stream
// (MPEG-2 only in a transport stream).
HRESULT QueryEncoderSetting_AvcAacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                      const PostActionList& allActions);
[[nodiscard]] HRESULT QueryEncoderSetting_AvcAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                     const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                     const PostActionList& allActions);
HRESULT QueryEncoderSetting_M2vAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions);
HRESULT QueryEncoderSetting_HevcAacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions);
[[nodiscard]] HRESULT QueryEncoderSetting_HevcAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                      const PostActionList& allActions);
// AV1 with AAC in MP4 and VP9 with Opus in WebM: newer tables, asked for
// first; their columns that older tables may lack are always selected.
HRESULT QueryEncoderSetting_Av1AacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                      const PostActionList& allActions);
HRESULT QueryEncoderSetting_Vp9OpusWebm(ITeskLogger* logger, OdbcConnectionHandle connection,
                                        const _TeskDBSchemaInfo& schema, PresetList& presets,
                                        const PostActionList& allActions);
// MPEG-2 video with MPEG audio in a program stream, asked for first.
HRESULT QueryEncoderSetting_M2vMpaM2ps(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions);
// Windows Media video and audio.
[[nodiscard]] HRESULT QueryEncoderSetting_Wmv(ITeskLogger* logger, OdbcConnectionHandle connection,
                                              const _TeskDBSchemaInfo& schema, PresetList& presets,
                                              const PostActionList& allActions);
// Motion JPEG or a Video for Windows codec with PCM in AVI: no audio
// record, the format code alone selects PCM. The Video for Windows codec
// comes from video_codec_type (0 DV, 1 HQ, 2 HQX, 3 Lossless); another
// value is HQ after a warning line.
[[nodiscard]] HRESULT QueryEncoderSetting_MJpegPcmAvi(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                      const PostActionList& allActions);
[[nodiscard]] HRESULT QueryEncoderSetting_VfwPcmAvi(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                    const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                    const PostActionList& allActions);
