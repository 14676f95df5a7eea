#include "JovFilePlayer/preview/annotation/CAnnoButton.h"

#include "common/ui/PngResource.h"

CAnnoButton::CAnnoButton(int value, UINT resourceId, AnnoScale scale)
    : value_(value), resourceId_(resourceId), scale_(scale) {
  // A picture that cannot be loaded leaves its part blank.
  (void)LoadPngResourceAsImage(nullptr, resourceId, image_);
}
