/*
 * Keeps one creation function for each kind of reader in a table indexed by ReaderKind. The table
 * is built on the first call and shared read-only afterwards. Each slot starts with a fallback
 * that reports the kind as unsupported, and the readers of this engine then replace it. A caller
 * can therefore index with a kind below Count and call the slot without testing for an empty
 * function.
 */
#include "RovaReader/bridge/ReaderFactories.h"

#include "RovaReader/audio/CFlacReader.h"
#include "RovaReader/audio/COggOpusReader.h"
#include "RovaReader/audio/COggVorbisReader.h"
#include "RovaReader/audio/CWavReader.h"
#include "RovaReader/avi/CAviReader.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "RovaReader/import/CMCNewFileFrameReader.h"
#include "RovaReader/import/CMCNewFileTimeReader.h"
#include "RovaReader/import/CMCOldFileReader.h"
#include "RovaReader/stills/CLibavifReader.h"
#include "RovaReader/stills/CLibjxlReader.h"
#include "RovaReader/stills/CLibwebpReader.h"
#include "RovaReader/stills/CStillGdiplusReader.h"
#include "RovaReader/stills/CStillWicReader.h"
#include "RovaReader/wmv/CWmvReader.h"

namespace {

// Leaves out untouched, so a caller must go by the HRESULT and not by the pointer.
[[nodiscard]] HRESULT NotBuiltIn(IRovaFileReader**, IRovaLogger*) { return ROVA_E_NOT_SUPPORTED; }

ReaderFactories BuildFactories() {
  ReaderFactories factories;
  // Has to come before the assignments, since it overwrites every slot. A slot left as an empty
  // std::function would throw std::bad_function_call when called.
  factories.fill(&NotBuiltIn);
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
  // Initialised once even when several threads make the first call together, and the returned
  // reference stays valid until the program's static objects are destroyed.
  static const ReaderFactories factories = BuildFactories();
  return factories;
}
