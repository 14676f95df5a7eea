/*
 * Builds the table that leads from a reader kind to the function creating that reader. Each slot
 * first gets a function that refuses, then the kinds listed here replace theirs. The table is made
 * once, on first use, and handed out by const reference, so its users share one copy that they
 * cannot change through it.
 */
#include "RovaReader/ReaderFactories.h"

#include "RovaReader/CAviReader.h"
#include "RovaReader/CFlacReader.h"
#include "RovaReader/CLibavifReader.h"
#include "RovaReader/CLibjxlReader.h"
#include "RovaReader/CLibwebpReader.h"
#include "RovaReader/CMCLowLevelReader.h"
#include "RovaReader/CMCNewFileFrameReader.h"
#include "RovaReader/CMCNewFileTimeReader.h"
#include "RovaReader/CMCOldFileReader.h"
#include "RovaReader/COggOpusReader.h"
#include "RovaReader/COggVorbisReader.h"
#include "RovaReader/CStillGdiplusReader.h"
#include "RovaReader/CStillWicReader.h"
#include "RovaReader/CWavReader.h"
#include "RovaReader/CWmvReader.h"

namespace {

// Leaves out untouched, so a caller has to go by the result.
HRESULT NotBuiltIn(IRovaFileReader**, IRovaLogger*) { return ROVA_E_NOT_SUPPORTED; }

ReaderFactories BuildFactories() {
  ReaderFactories factories;
  // Has to come before the assignments, which it would otherwise overwrite. A kind added without
  // an assignment then answers ROVA_E_NOT_SUPPORTED when it is asked for.
  factories.fill(&NotBuiltIn);
  // The kind's numeric value is the index, so it must stay below the table's size. The lambda
  // calls CreateInstance instead of pointing to it, so that function's signature need not match
  // the slot's exactly.
  factories[static_cast<std::size_t>(ReaderKind::LowLevel)] = [](IRovaFileReader** out, IRovaLogger* logger) {
    return CMCLowLevelReader::CreateInstance(out, logger);
  };
  factories[static_cast<std::size_t>(ReaderKind::WindowsMedia)] = &CWmvReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::Avi)] = &CAviReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::SdkImportFrame)] = &CMCNewFileFrameReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::SdkImportTime)] = &CMCNewFileTimeReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::SdkOld)] = &CMCOldFileReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::StillWic)] = &CStillWicReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::StillGdiplus)] = &CStillGdiplusReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::Avif)] = &CLibavifReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::JpegXl)] = &CLibjxlReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::WebP)] = &CLibwebpReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::Wav)] = &CWavReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::Flac)] = &CFlacReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::OggVorbis)] = &COggVorbisReader::CreateInstance;
  factories[static_cast<std::size_t>(ReaderKind::OggOpus)] = &COggOpusReader::CreateInstance;
  return factories;
}

}  // namespace

const ReaderFactories& EngineReaderFactories() {
  // Initialisation of a local static is thread-safe: callers arriving together wait for one build.
  static const ReaderFactories factories = BuildFactories();
  return factories;
}
