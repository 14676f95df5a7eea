#pragma once
// The settings dumps a composite encoder writes before it acts on a call:
// a title line, then one information line per item, "<name> : <value>". A
// null logger writes nothing. Text fields held in a record are read up to
// their terminator or their full width, whichever comes first; a null path
// is written as an empty text.

#include "RovaAudio.h"
#include "RovaVideoInfo.h"
#include "TeskEncodeParam.h"
#include "TeskLogger.h"

// A field order other than 0, 1 or 2 is dumped as the warning "FieldOrder : Unknown".
void DumpVideoInfo(ITeskLogger* logger, IRovaVideoInfo* format);
void DumpAudioInfo(ITeskLogger* logger, IRovaAudioInfo* format);

void DumpEncodeParam(ITeskLogger* logger, const TeskAvcEncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskHevcEncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskM2vEncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskAv1EncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskVp9EncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskMJpegEncodeParam& param);
// A codec other than 0 to 3 is dumped as the warning "Codec : Unknown".
void DumpEncodeParam(ITeskLogger* logger, const TeskVfwEncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskStillEncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskAacEncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskMpaEncodeParam& param);
void DumpEncodeParam(ITeskLogger* logger, const TeskOpusEncodeParam& param);
void DumpPcmParam(ITeskLogger* logger);

void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskMp4ContainerParam& param);
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskMptsContainerParam& param);
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskM2psContainerParam& param);
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskWebmContainerParam& param);
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskWmvContainerParam& param);
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskWaveContainerParam& param);
void DumpContainerParam(ITeskLogger* logger, const wchar_t* outputPath, INT overwrite,
                        const TeskStillContainerParam& param);
