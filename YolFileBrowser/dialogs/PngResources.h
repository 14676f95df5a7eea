#pragma once
// PNG pictures by resource id. A module names the folder the pictures lie
// in ("<module>/<id>.png", a Qt resource path or a file system folder); an
// empty module means the browser's own resources.

#include <QImage>
#include <QString>
#include <memory>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

// S_OK with the decoded picture, which owns its pixels; E_FAIL with an
// empty out pointer when the picture is missing or is no PNG.
[[nodiscard]] HRESULT LoadPngResource(const QString& module, UINT id, std::shared_ptr<QImage>& out);
