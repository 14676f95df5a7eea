#include "TeskDBJobRegister/server/JobRegisterClass.h"

#include "TeskDBJobRegister/jobinfo/CRegisterJobInfo.h"
#include "TeskDBJobRegister/jobregister/CDBJobRegister.h"

// The connection's other faces (IUnknown included) are reached only
// through the connection itself.
HRESULT CreateJobRegisterObject(REFIID iid, void** out) {
  if (iid == IID_ITeskDBConnector) {
    ITeskDBConnector* connector = nullptr;
    if (FAILED(CDBJobRegister::Create(&connector))) return E_NOINTERFACE;
    *out = connector;
    return S_OK;
  }
  if (iid != IID_ITeskDBRegisterJobInfo) return E_NOINTERFACE;
  ITeskDBRegisterJobInfo* job = nullptr;
  if (FAILED(CRegisterJobInfo::Create(&job))) return E_NOINTERFACE;
  *out = job;
  return S_OK;
}
