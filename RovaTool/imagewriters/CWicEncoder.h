#pragma once
// One still file: converts the picture into the RGB layout of its file
// type through the codec SDK's converter (scaling it to the target size),
// rebuilds interlaced rows when asked, and writes the file through a
// temporary file. Made for one file and dropped afterwards.

#include <memory>
#include <string>

#include "RovaImageEncoder.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/Ucc.h"

// Colour codes of the video colour description; range 0 limited, else full.
struct StillColour {
  INT primaries;
  INT transfer;
  INT matrix;
  INT range;
};

struct StillSource {
  UINT fourCC;
  BYTE* pointer;
  INT width;
  INT pitch;
  INT height;
  INT fieldOrder;
  StillColour colour;
};

struct StillTarget {
  INT imageType;
  INT interpolation;
  const RovaImageEncodeParam* parameters;  // may be null
  std::string path;                        // UTF-8
  INT width;
  INT height;
  StillColour colour;
};

class CWicEncoder {
 public:
  explicit CWicEncoder(IRovaLogger* logger);
  CWicEncoder(const CWicEncoder&) = delete;
  CWicEncoder& operator=(const CWicEncoder&) = delete;

  // E_FAIL when the converter cannot be made.
  [[nodiscard]] HRESULT Initialise();
  [[nodiscard]] HRESULT Save(const StillSource& source, const StillTarget& target);

 private:
  struct DestroyConverter {
    void operator()(platform::codecsdk::UccHandle handle) const { platform::codecsdk::UCC_Destroy(handle); }
  };

  [[nodiscard]] HRESULT Write(const StillTarget& target, UINT layout, const BYTE* pixels, INT stride);

  const CRovaLog log_;
  CMcCallbackBridge bridge_;  // outlives the converter it serves
  std::unique_ptr<platform::codecsdk::UccConverter, DestroyConverter> converter_;
};
