#include "RovaReader/ReaderFactories.h"

#include "RovaReader/CMCLowLevelReader.h"
#include "RovaReader/CStillWicReader.h"

namespace {

HRESULT NotBuiltIn(IRovaFileReader**, IRovaLogger*) { return ROVA_E_NOT_SUPPORTED; }

ReaderFactories BuildFactories() {
  ReaderFactories factories;
  factories.fill(&NotBuiltIn);
  factories[static_cast<std::size_t>(ReaderKind::LowLevel)] = [](IRovaFileReader** out, IRovaLogger* logger) {
    return CMCLowLevelReader::CreateInstance(out, logger);
  };
  factories[static_cast<std::size_t>(ReaderKind::StillWic)] = &CStillWicReader::CreateInstance;
  return factories;
}

}  // namespace

const ReaderFactories& EngineReaderFactories() {
  static const ReaderFactories factories = BuildFactories();
  return factories;
}
