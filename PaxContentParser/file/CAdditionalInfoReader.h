#pragma once
// Reads the additional information block: its protection mode and salt,
// then the common, medical and DICOM information with every protected text
// deciphered under the block's cipher.

#include "PaxContentParser.h"
#include "PaxContentParser/file/CContentReadContext.h"

class CAdditionalInfoReader {
 public:
  CAdditionalInfoReader(CContentReadContext& context, IPaxContentParser* document);

  void Read();

 private:
  void ReadCommonInfo();
  [[nodiscard]] HRESULT ReadCommentInfo(IHdpCommentInfo* comment);
  void ReadMedicalInfo();
  void ReadDicomInfo();
  [[nodiscard]] HRESULT ReadStep(IHdpDicomScheduledProcedureStepSequence* step);

  CContentReadContext& context_;
  IPaxContentParser* document_;
  platform::ComPtr<IHdpAdditionalInfo> info_;
  platform::ComPtr<IContentCipher> cipher_;
};
