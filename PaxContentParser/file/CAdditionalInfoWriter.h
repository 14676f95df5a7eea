#pragma once
// Writes the additional information block: its protection mode (with a
// fresh salt in password mode), then the common, medical and DICOM
// information, every text enciphered by the block's cipher.

#include "PaxContentParser.h"
#include "PaxContentParser/file/CContentWriteContext.h"
#include "platform/com/ComPtr.h"

class CAdditionalInfoWriter {
 public:
  CAdditionalInfoWriter(CContentWriteContext& context, IPaxContentParser* document, LPCWSTR password);

  void Write();

 private:
  // The cipher of the mode, with the salt to write in password mode.
  void MakeCipher(LONG mode);
  void WriteCommonInfo(IHdpCommonInfo* common);
  void WriteCommentInfo(IHdpCommentInfo* comment);
  void WriteMedicalInfo(IHdpMedicalInfo* medical);
  void WriteDicomInfo(IHdpDicomInfo* dicom);
  void WriteStep(IHdpDicomScheduledProcedureStepSequence* step);
  void Protected(const wchar_t* name, const std::wstring& text) {
    context_.ProtectedElement(cipher_.Get(), name, text);
  }

  CContentWriteContext& context_;
  platform::xml::XmlWriter& out_;
  IPaxContentParser* document_;
  LPCWSTR password_;
  platform::ComPtr<IContentCipher> cipher_;
  std::wstring salt_;
};
