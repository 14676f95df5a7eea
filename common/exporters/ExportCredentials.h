#pragma once
// The share credentials that travel in the records of an export (channel and
// marker records) are wiped as soon as the export is over, so that no copy
// outlives it in memory: the host wipes the arrays it built for the call, an
// exporter the copies it kept for its work.
//
// Threads: the records' own thread.

#include "JovExporter.h"

// Wipes shareUserName and sharePassword of count records.
void WipeChannelCredentials(_JOV_EXPORT_CHANNEL_INFO* channels, int count);
// Wipes accessUserName and accessPassword of count records.
void WipeMarkerCredentials(_JOV_UI_STATE_MARKER_INFO* marks, int count);

// Wipes the credentials of both arrays when it goes out of scope, on every
// way out of an export.
class CExportCredentialsWipe {
 public:
  CExportCredentialsWipe(_JOV_EXPORT_CHANNEL_INFO* channels, int channelCount, _JOV_UI_STATE_MARKER_INFO* marks,
                         int markCount)
      : channels_(channels), channelCount_(channelCount), marks_(marks), markCount_(markCount) {}
  CExportCredentialsWipe(const CExportCredentialsWipe&) = delete;
  CExportCredentialsWipe& operator=(const CExportCredentialsWipe&) = delete;
  ~CExportCredentialsWipe() {
    WipeChannelCredentials(channels_, channelCount_);
    WipeMarkerCredentials(marks_, markCount_);
  }

 private:
  _JOV_EXPORT_CHANNEL_INFO* channels_;
  int channelCount_;
  _JOV_UI_STATE_MARKER_INFO* marks_;
  int markCount_;
};
