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
  [[nodiscard]] static HRESULT Create(ITeskDBRegisterJobInfo** out) noexcept;

  HRESULT SetName(LPCWSTR name) noexcept override { return name_.Set(name); }
  LPCWSTR GetName() noexcept override { return name_.Get(); }
  HRESULT SetComment(LPCWSTR comment) noexcept override { return comment_.Set(comment); }
  LPCWSTR GetComment() noexcept override { return comment_.Get(); }
  HRESULT SetUserData(LPCWSTR userData) noexcept override { return userData_.Set(userData); }
  LPCWSTR GetUserData() noexcept override { return userData_.Get(); }
  HRESULT SetEncoder(INT table, INT id) noexcept override;
  HRESULT GetEncoder(INT* table, INT* id) noexcept override;
  HRESULT SetDestination(LPCWSTR path, INT overwrite) noexcept override;
  HRESULT GetDestination(LPCWSTR* path, INT* overwrite) noexcept override;

  HRESULT CreateSourceInfo(ITeskDBRegisterSourceInfo** source) noexcept override;
  HRESULT AddSourceInfo(ITeskDBRegisterSourceInfo* source) noexcept override;
  HRESULT ClearSourceInfo() noexcept override;
  INT GetSourceInfoCount() noexcept override { return static_cast<INT>(sources_.size()); }
  HRESULT GetSourceInfo(INT index, ITeskDBRegisterSourceInfo** source) noexcept override;

  HRESULT CreateNetConnectionInfo(ITeskDBRegisterNetConnectionInfo** connection) noexcept override;
  HRESULT AddNetConnectionInfo(ITeskDBRegisterNetConnectionInfo* connection) noexcept override;
  HRESULT ClearNetConnectionInfo() noexcept override;
  INT GetNetConnectionInfoCount() noexcept override { return static_cast<INT>(connections_.size()); }
  HRESULT GetNetConnectionInfo(INT index, ITeskDBRegisterNetConnectionInfo** connection) noexcept override;

  HRESULT AddPostAction(INT table, INT id) noexcept override;
  HRESULT ClearPostActions() noexcept override;
  INT GetPostActionCount() noexcept override { return static_cast<INT>(postActions_.size()); }
  HRESULT GetPostAction(INT index, INT* table, INT* id) noexcept override;

  HRESULT AddNetConnectionId(INT id) noexcept override;
  HRESULT ClearNetConnectionIds() noexcept override;
  INT GetNetConnectionIdCount() noexcept override { return static_cast<INT>(connectionIds_.size()); }
  HRESULT GetNetConnectionId(INT index, INT* id) noexcept override;
  HRESULT CreateSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo** registration) noexcept override;
  HRESULT SetSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo* registration) noexcept override;
  HRESULT GetSovRegistrationInfo(ITeskDBRegisterSovRegistrationInfo** registration) noexcept override;

  HRESULT AddRelationalFile(LPCWSTR path, INT useFileCopy) noexcept override;
  HRESULT ClearRelationalFiles() noexcept override;
  INT GetRelationalFileCount() noexcept override { return static_cast<INT>(relationalFiles_.size()); }
  HRESULT GetRelationalFile(INT index, LPCWSTR* path, INT* useFileCopy) noexcept override;

 private:
  // Names a post action by table and id, as the encoder is named. It holds plain numbers, so
  // clearing the list has nothing to release.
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
  // Both stay -1 until SetEncoder is called.
  INT encoderTable_ = -1;
  INT encoderId_ = -1;
  JobText destination_;
  // Set together with destination_, and only after the path was accepted.
  INT overwrite_ = 0;
  // Holds no null entries, since adding null is refused; the getter relies on this and does not
  // check the entry.
  std::vector<platform::ComPtr<ITeskDBRegisterSourceInfo>> sources_;
  std::vector<platform::ComPtr<ITeskDBRegisterNetConnectionInfo>> connections_;
  std::vector<PostAction> postActions_;
  std::vector<INT> connectionIds_;
  // Empty until a record is set, and empty again after null is set, so it must be tested before
  // use.
  platform::ComPtr<ITeskDBRegisterSovRegistrationInfo> registration_;
  // A deque, so that a path handed out stays valid while more files are added.
  std::deque<RelationalFile> relationalFiles_;
};
