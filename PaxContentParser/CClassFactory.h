/*
 * Declares the document factory, which counts as a live server object through its CHdpObject base.
 */
#pragma once

#include "PaxContentParser/CHdpObject.h"

// Makes documents, and only for IPaxContentParser.
class CClassFactory final : public CHdpObject<IClassFactory> {
 public:
  static HRESULT Create(IClassFactory** out);

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT LockServer(BOOL lock) override;
};
