#pragma once
// One encode job: what to encode, with which preset, where to write it and
// what follows. Its sources, connections and registration record are
// objects of their own that the job holds a reference to.

#include <deque>
#include <utility>
#include <vector>

#include "TeskDBJobRegister/jobinfo/JobText.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerObject.h"

class CRegisterJobInfo final
    : public platform::ServerObject<ITeskDBRegisterJobInfo, ITeskDBRegisterJobInfo2, ITeskDBRegisterJobInfo3> {
 public:
  [[nodiscard]] static HRESULT Create(ITeskDBRegisterJobInfo** out);

  HRESULT SetName(LPCWSTR name) override { return name_.Set(name); }
  LPCWSTR GetName() override { return name_.Get(); }
  HRESULT SetComment(LPCWSTR comment) override { return comment_.Set(comment); }
  LPCWSTR GetComment() override { return comment_.Get(); }
  HRESULT SetUserData(LPCWSTR userData) override { return userData_.Set(userData); }
  LPCWSTR GetUserData() override { return userData_.Get(); }
  HRESULT SetEncoder(INT table, INT id) override;
  HRESULT GetEncoder(INT* table, INT* id) override;
  HRESULT SetDestination(LPCWSTR path, INT overwrite) override;
  HRESULT GetDestination(LPCWSTR* path, INT* overwrite) override;

  HRESULT CreateSourceInfo(ITeskDBRegisterSourceInfo** source) override;
  HRESULT AddSourceInfo(ITeskDBRegisterSourceInfo* source) override;
  HRESULT ClearSourceInfo() override;
  INT GetSourceInfoCount() override { return static_cast<INT>(sources_.size()); }
  HRESULT GetSourceInfo(INT index, ITeskDBRegisterSourceInfo** source) override;

  HRESULT CreateNetConnectionInfo(ITeskDBRegisterNetConnectionInfo** connection) override;
  HRESULT AddNetConnectionInfo(ITeskDBRegisterNetConnectionInfo* connection) override;
  HRESULT ClearNetConnectionInfo() override;
  INT GetNetConnectionInfoCount() override { return static_cast<INT>(connections_.size()); }
  HRESULT GetNetConnectionInfo(INT index, ITeskDBRegisterNetConnectionInfo** connection) override;

  HRESULT AddPostAction(INT table, INT id) noexcept override;
  HRESULT ClearPostActions() override;
  INT GetPostActionCount() override { return static_cast<INT>(postActions_.size()); }
  HRESULT GetPostAction(INT index, INT* table, INT* id) override;

  HRESULT AddNetConnectionId(INT id) noexcept override;
  HRESULT ClearNetConnectionIds() override;
  INT GetNetConnectionIdCount() override { return static_cast<INT>(connectionIds_.size()); }
  HRESULT GetNetConnectionId(INT index, INT* id) override;
  HRESULT CreateSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo** registration) override;
  HRESULT SetSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo* registration) override;
  HRESULT GetSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo** registration) override;

  HRESULT AddRelationalFile(LPCWSTR path, INT useFileCopy) noexcept override;
  HRESULT ClearRelationalFiles() override;
  INT GetRelationalFileCount() override { return static_cast<INT>(relationalFiles_.size()); }
  HRESULT GetRelationalFile(INT index, LPCWSTR* path, INT* useFileCopy) override;

 private:
  struct PostAction {
    INT table;
    INT id;
  };
  struct RelationalFile {
    JobText path;
    INT useFileCopy = 0;
  };

  JobText name_;
  JobText comment_;
  JobText userData_;
  INT encoderTable_ = -1;
  INT encoderId_ = -1;
  JobText destination_;
  INT overwrite_ = 0;
  std::vector<platform::ComPtr<ITeskDBRegisterSourceInfo>> sources_;
  std::vector<platform::ComPtr<ITeskDBRegisterNetConnectionInfo>> connections_;
  std::vector<PostAction> postActions_;
  std::vector<INT> connectionIds_;
  platform::ComPtr<ITeskDBRegisterSovRegistrationInfo> registration_;
  // A deque, so that a path handed out stays valid while more files are added.
  std::deque<RelationalFile> relationalFiles_;
};
