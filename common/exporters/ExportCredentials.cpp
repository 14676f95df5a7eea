#include "common/exporters/ExportCredentials.h"

#include <string.h>

void WipeChannelCredentials(_JOV_EXPORT_CHANNEL_INFO* channels, int count) {
  if (!channels) return;
  for (int i = 0; i < count; ++i) {
    // explicit_bzero, unlike memset, is never left out because the record is
    // not read again.
    explicit_bzero(channels[i].shareUserName, sizeof channels[i].shareUserName);
    explicit_bzero(channels[i].sharePassword, sizeof channels[i].sharePassword);
  }
}

void WipeMarkerCredentials(_JOV_UI_STATE_MARKER_INFO* marks, int count) {
  if (!marks) return;
  for (int i = 0; i < count; ++i) {
    explicit_bzero(marks[i].accessUserName, sizeof marks[i].accessUserName);
    explicit_bzero(marks[i].accessPassword, sizeof marks[i].accessPassword);
  }
}
