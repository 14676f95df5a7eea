#include "TeskDBJobRegister/server/JobRegisterClass.h"

#include "TeskDBJobRegister/jobinfo/CRegisterJobInfo.h"

// A connection object (ITeskDBConnector) is not made here yet: clients see
// E_NOINTERFACE for it, as for IUnknown and the connection's other faces,
// which are reached only through the connection itself.
HRESULT CreateJobRegisterObject(REFIID iid, void** out) {
  if (iid != IID_ITeskDBRegisterJobInfo) return E_NOINTERFACE;
  ITeskDBRegisterJobInfo* job = nullptr;
  if (FAILED(CRegisterJobInfo::Create(&job))) return E_NOINTERFACE;
  *out = job;
  return S_OK;
}
