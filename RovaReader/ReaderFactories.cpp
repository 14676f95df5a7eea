#include "RovaReader/ReaderFactories.h"

namespace {

HRESULT NotBuiltIn(IRovaFileReader**, IRovaLogger*) { return ROVA_E_NOT_SUPPORTED; }

ReaderFactories BuildFactories() {
  ReaderFactories factories;
  factories.fill(&NotBuiltIn);
  return factories;
}

}  // namespace

const ReaderFactories& EngineReaderFactories() {
  static const ReaderFactories factories = BuildFactories();
  return factories;
}
