#include "YolFileBrowser/dialogs/PngResources.h"

#include "platform/com/Boundary.h"

HRESULT LoadPngResource(const QString& module, UINT id, std::shared_ptr<QImage>& out) {
  out.reset();
  const HRESULT result = platform::GuardResult([&] {
    const QString folder = module.isEmpty() ? QStringLiteral(":/YolFileBrowser/png") : module;
    auto image = std::make_shared<QImage>();
    // Only a PNG counts: another format under the id is a packaging mistake.
    if (!image->load(QStringLiteral("%1/%2.png").arg(folder).arg(id), "PNG") || image->isNull()) return E_FAIL;
    out = std::move(image);
    return S_OK;
  });
  if (FAILED(result)) {
    out.reset();
    return E_FAIL;
  }
  return S_OK;
}
