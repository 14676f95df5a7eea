#include "common/content/ContentParserClient.h"

HRESULT CContentParserClient::Load() { return server_.Load(); }

bool CContentParserClient::IsLoaded() const noexcept { return server_.IsLoaded(); }

HRESULT CContentParserClient::CreateDocument(IPaxContentParser** document) const {
  return server_.CreateInstance(document);
}
