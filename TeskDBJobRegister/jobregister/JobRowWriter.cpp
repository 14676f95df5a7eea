#include "TeskDBJobRegister/jobregister/JobRowWriter.h"

#include <optional>
#include <string>

#include "TeskDBJobRegister/cipher/StoredPassword.h"
#include "TeskDBJobRegister/jobregister/BoundRow.h"
#include "TeskDBJobRegister/jobregister/JobRowValues.h"
#include "TeskDBJobRegister/jobregister/MachineAddresses.h"
#include "TeskDBJobRegister/odbc/SqlDialect.h"
#include "TeskDBJobRegister/schema/SchemaProbe.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

// The queue priority of a newly registered job.
constexpr std::int32_t kQueuePriority = 3;

// Constructing a std::wstring from a null pointer is undefined, so null becomes an empty text
// here.
std::wstring TextOf(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

class JobWriter {
 public:
  JobWriter(OdbcConnectionHandle connection, const JobOptionalColumns& columns, DeferredLog& log)
      : connection_(connection), dialect_(SqlDialectOf(connection)), log_(log), columns_(columns) {}

  HRESULT Write(ITeskDBRegisterJobInfo& job, INT& jobId, INT& queueId);

 private:
  bool Insert(BoundRow& row, const wchar_t* table, std::initializer_list<const wchar_t*> columns,
              const wchar_t* idColumn = nullptr, std::int32_t* id = nullptr) {
    return row.Insert(connection_, dialect_, table, columns, idColumn, id, log_);
  }
  bool WriteJob(ITeskDBRegisterJobInfo& job, std::int32_t& jobId);
  bool WriteSource(ITeskDBRegisterSourceInfo& source, std::int32_t jobId, std::int32_t index);
  std::optional<std::int32_t> WriteFilter(ITeskDBRegisterSourceInfo& source);
  bool WriteComposites(ITeskDBRegisterSourceInfo& source, std::int32_t fileId);
  bool WriteThumbnails(ITeskDBRegisterSourceInfo& source, std::int32_t fileId);
  bool WriteNetConnections(ITeskDBRegisterJobInfo& job, std::int32_t jobId);
  std::optional<std::int32_t> FindOrInsertNetConnection(ITeskDBRegisterNetConnectionInfo& connection);
  bool WriteLaterParts(ITeskDBRegisterJobInfo& job, std::int32_t jobId);

  OdbcConnectionHandle connection_;
  SqlDialect dialect_;
  DeferredLog& log_;
  const JobOptionalColumns columns_;
};

HRESULT JobWriter::Write(ITeskDBRegisterJobInfo& job, INT& jobId, INT& queueId) {
  jobId = -1;
  queueId = -1;
  std::int32_t newJob = -1;
  if (!WriteJob(job, newJob)) return E_FAIL;
  const INT sources = job.GetSourceInfoCount();
  for (INT i = 0; i < sources; ++i) {
    ComPtr<ITeskDBRegisterSourceInfo> source;
    if (FAILED(job.GetSourceInfo(i, source.ReleaseAndGetAddressOf())) || !source) {
      log_.Error(L"a source of the job could not be read");
      return E_FAIL;
    }
    if (!WriteSource(*source.Get(), newJob, i)) return E_FAIL;
  }
  const INT postActions = job.GetPostActionCount();
  for (INT i = 0; i < postActions; ++i) {
    INT table = 0;
    INT id = 0;
    if (FAILED(job.GetPostAction(i, &table, &id))) return E_FAIL;
    BoundRow row;
    row.Int(newJob).Byte(table).Int(id).Int(i);
    if (!Insert(row, L"t_post_action_application",
                {L"job_id", L"post_action_table", L"post_action_id", L"action_index"}))
      return E_FAIL;
  }
  if (!WriteNetConnections(job, newJob) || !WriteLaterParts(job, newJob)) return E_FAIL;

  std::int32_t newQueue = -1;
  BoundRow queue;
  queue.Int(newJob).Int(kQueuePriority);
  if (!Insert(queue, L"t_queue", {L"job_id", L"job_priority"}, L"queue_id", &newQueue)) return E_FAIL;
  jobId = newJob;
  queueId = newQueue;
  return S_OK;
}

bool JobWriter::WriteJob(ITeskDBRegisterJobInfo& job, std::int32_t& jobId) {
  INT encoderTable = 0;
  INT encoderId = 0;
  LPCWSTR destination = nullptr;
  INT overwrite = 0;
  // Only these two reads can fail the job row; a null name, comment or user data is written as an
  // empty text.
  if (FAILED(job.GetEncoder(&encoderTable, &encoderId)) || FAILED(job.GetDestination(&destination, &overwrite))) {
    log_.Error(L"the job's encoder or destination could not be read");
    return false;
  }
  // Gathered and logged whether or not the database keeps it.
  const std::wstring address = MachineAddressText(log_);
  BoundRow row;
  row.Text(TextOf(job.GetName()))
      .Text(TextOf(job.GetComment()))
      .Text(TextOf(job.GetUserData()))
      .Byte(encoderTable)
      .Int(encoderId)
      .Text(TextOf(destination))
      .Byte(overwrite);
  // Seven values are bound so far, matching these seven columns. With the address column an eighth
  // value follows, and its column must stay last in the list.
  if (!columns_.registrationAddress)
    return Insert(row, L"t_job",
                  {L"job_name", L"job_comment", L"job_user_data", L"encoder_table", L"encoder_id", L"dest_file_path",
                   L"dest_file_overwrite"},
                  L"job_id", &jobId);
  row.Text(address);
  return Insert(row, L"t_job",
                {L"job_name", L"job_comment", L"job_user_data", L"encoder_table", L"encoder_id", L"dest_file_path",
                 L"dest_file_overwrite", L"registration_from_addr"},
                L"job_id", &jobId);
}

bool JobWriter::WriteSource(ITeskDBRegisterSourceInfo& source, std::int32_t jobId, std::int32_t index) {
  // The filter row goes first because the source row stores its id. An engaged -1 means the source
  // needs no filter and is written as such; only an empty optional stops here.
  const std::optional<std::int32_t> filterId = WriteFilter(source);
  if (!filterId) return false;
  INT64 in = -1;
  INT64 out = -1;
  if (FAILED(source.GetInOut(&in, &out))) {
    log_.Error(L"the IN and OUT of a source could not be read");
    return false;
  }
  std::int32_t fileId = -1;
  BoundRow row;
  // The order must match the column list below. BoundRow compares just the number of values and
  // columns, so two swapped values would go unnoticed.
  row.Int(jobId).Text(TextOf(source.GetFilePath())).Int(index).BigInt(in).BigInt(out).Int(*filterId);
  if (!Insert(row, L"t_source_file",
              {L"job_id", L"file_path", L"file_index", L"in_time_27MHz", L"out_time_27MHz", L"source_filter_id"},
              L"file_id", &fileId))
    return false;
  // Both need the generated fileId for their link rows, so they can only follow the insert.
  return WriteComposites(source, fileId) && WriteThumbnails(source, fileId);
}

// The filter row's id, −1 when the source has none; nothing on failure.
std::optional<std::int32_t> JobWriter::WriteFilter(ITeskDBRegisterSourceInfo& source) {
  // The answered pointer leads into the source object, so the map is copied and the row is built
  // from the copy. An interface that is not there, a failed read, a null answer and mode 0 all
  // count as no mapping.
  RovaAudioChannelMapping map{};
  bool mapTaken = false;
  ComPtr<ITeskDBRegisterSourceAudioChannelMappingInfo> mapping;
  RovaAudioChannelMapping* answeredMap = nullptr;
  if (SUCCEEDED(source.QueryInterface(IID_ITeskDBRegisterSourceAudioChannelMappingInfo,
                                      mapping.ReleaseAndGetVoidAddress())) &&
      SUCCEEDED(mapping->GetAudioChannelMapping(&answeredMap)) && answeredMap && answeredMap->mode != 0) {
    map = *answeredMap;
    mapTaken = true;
  }
  _TeskEncCrop crop;
  bool cropTaken = false;
  ComPtr<ITeskDBRegisterSourceCropInfo> cropInfo;
  _TeskEncCrop* answeredCrop = nullptr;
  // The crop is not even asked for when the database lacks its columns, so cropTaken then stays
  // false.
  if (columns_.sourceCrop &&
      SUCCEEDED(source.QueryInterface(IID_ITeskDBRegisterSourceCropInfo, cropInfo.ReleaseAndGetVoidAddress())) &&
      SUCCEEDED(cropInfo->GetCrop(&answeredCrop)) && answeredCrop && answeredCrop->use != 0) {
    crop = *answeredCrop;
    cropTaken = true;
  }
  // Neither part is in use, so no row is written and the source row will carry -1.
  if (!mapTaken && !cropTaken) return -1;

  BoundRow row;
  row.Text(L"Channel mapping and crop")
      .Text(L"")
      .Byte(mapTaken ? map.mode : 0)
      .Text(mapTaken ? ChannelMappingText(map) : std::wstring());
  std::int32_t filterId = -1;
  // A schema without the crop columns takes the channel map alone.
  if (!columns_.sourceCrop) {
    // Only a taken map leads here, because without the crop columns cropTaken cannot be true.
    if (!Insert(row, L"t_source_filter",
                {L"filter_name", L"filter_comment", L"use_audio_channel_mapping", L"audio_channel_mapping"},
                L"source_filter_id", &filterId))
      return std::nullopt;
    return filterId;
  }
  // These six values follow the four above, in the order of the longer column list.
  row.Byte(crop.use).Int(crop.left).Int(crop.top).Int(crop.right).Int(crop.bottom).Byte(crop.fit);
  if (!Insert(row, L"t_source_filter",
              {L"filter_name", L"filter_comment", L"use_audio_channel_mapping", L"audio_channel_mapping", L"use_crop",
               L"crop_left", L"crop_top", L"crop_right", L"crop_bottom", L"crop_fit"},
              L"source_filter_id", &filterId))
    return std::nullopt;
  return filterId;
}

bool JobWriter::WriteComposites(ITeskDBRegisterSourceInfo& source, std::int32_t fileId) {
  ComPtr<ITeskDBRegisterSourceCompositeInfo> composites;
  // Composites are optional: a source that does not offer the interface simply has none, which is
  // success.
  if (FAILED(source.QueryInterface(IID_ITeskDBRegisterSourceCompositeInfo, composites.ReleaseAndGetVoidAddress())))
    return true;
  ComPtr<ITeskDBRegisterSourceCompositeWithTimingInfo> timed;
  // The timed interface is the one the records are read through, so a source that offers
  // composites must offer it too, even when its list is empty or the schema has no timing column.
  if (FAILED(composites->QueryInterface(IID_ITeskDBRegisterSourceCompositeWithTimingInfo,
                                        timed.ReleaseAndGetVoidAddress()))) {
    log_.Error(L"a source with composites gives no composite timing");
    return false;
  }
  const INT count = composites->GetCompositeCount();
  for (INT i = 0; i < count; ++i) {
    _TeskEncComposite* composite = nullptr;
    INT timing = 0;
    // Each call yields record and timing together, so the two cannot belong to different indexes.
    if (FAILED(timed->GetCompositeWithTiming(i, &composite, &timing)) || !composite) {
      log_.Error(L"a composite of a source could not be read");
      return false;
    }
    // The type is judged again here, because the record can come from another implementation of
    // the interface or have been changed through a pointer from a getter.
    const std::optional<CompositeRowNames> names = CompositeNames(*composite);
    if (!names) {
      log_.Error(L"a composite of an unknown type: " + std::to_wstring(composite->type));
      return false;
    }
    BoundRow row;
    row.Text(names->name)
        .Text(L"")
        .Text(names->path)
        .Int(composite->x)
        .Int(composite->y)
        .Int(composite->w)
        .Int(composite->h)
        .Byte(composite->fit)
        .Byte(composite->opacity);
    std::int32_t compositeId = -1;
    bool written = false;
    // The timing column stands between opacity and the times, so the values branch here: twelve
    // with it, eleven without. In a schema without the column the timing is dropped and the
    // composite is still written.
    if (columns_.compositeTiming) {
      row.Byte(timing).BigInt(composite->in).BigInt(composite->out);
      written = Insert(row, L"t_composite",
                       {L"composite_name", L"composite_comment", L"file_path", L"pos_x", L"pos_y", L"width", L"height",
                        L"fit", L"opacity", L"timing", L"in_time_27MHz", L"out_time_27MHz"},
                       L"composite_id", &compositeId);
    } else {
      row.BigInt(composite->in).BigInt(composite->out);
      written = Insert(row, L"t_composite",
                       {L"composite_name", L"composite_comment", L"file_path", L"pos_x", L"pos_y", L"width", L"height",
                        L"fit", L"opacity", L"in_time_27MHz", L"out_time_27MHz"},
                       L"composite_id", &compositeId);
    }
    if (!written) return false;
    // The layer belongs to the link between file and composite, not to the composite row. Every
    // composite gets a new row here, so equal ones are not shared between sources.
    BoundRow link;
    link.Int(fileId).Int(compositeId).Int(composite->layer_index);
    if (!Insert(link, L"t_composite_application", {L"file_id", L"composite_id", L"layer_index"})) return false;
  }
  return true;
}

bool JobWriter::WriteThumbnails(ITeskDBRegisterSourceInfo& source, std::int32_t fileId) {
  ComPtr<ITeskDBRegisterSourceThumbnailInfo> thumbnails;
  // As with composites, a missing interface means there is nothing to write.
  if (FAILED(source.QueryInterface(IID_ITeskDBRegisterSourceThumbnailInfo, thumbnails.ReleaseAndGetVoidAddress())))
    return true;
  const INT count = thumbnails->GetThumbnailCount();
  for (INT i = 0; i < count; ++i) {
    _TeskEncThumbnail* thumbnail = nullptr;
    if (FAILED(thumbnails->GetThumbnail(i, &thumbnail)) || !thumbnail) {
      log_.Error(L"a thumbnail of a source could not be read");
      return false;
    }
    // Stops at the array's end if the record holds no terminator.
    const std::wstring path(thumbnail->path, wcsnlen(thumbnail->path, TESK_JOB_TEXT_LENGTH));
    BoundRow row;
    // The name is derived from the path: "D:\out\a.jpg" is named "a.jpg", and an empty path gives
    // "Thumbnail".
    row.Text(StillName(path))
        .Text(L"")
        .Text(path)
        .Int(thumbnail->width)
        .Int(thumbnail->height)
        .Byte(0)
        .BigInt(thumbnail->offset)
        .BigInt(thumbnail->span);
    std::int32_t stillId = -1;
    if (!Insert(row, L"t_still",
                {L"still_name", L"still_comment", L"file_path", L"width", L"height", L"filter", L"offset_time_27MHz",
                 L"span_time_27MHz"},
                L"still_id", &stillId))
      return false;
    // Ties the new still to its source file; the id must come from the insert above.
    BoundRow link;
    link.Int(fileId).Int(stillId);
    if (!Insert(link, L"t_still_application", {L"file_id", L"still_id"})) return false;
  }
  return true;
}

// Links the connections described by host, user and password. Those the job names by an existing
// id are linked in WriteLaterParts, into the same table.
bool JobWriter::WriteNetConnections(ITeskDBRegisterJobInfo& job, std::int32_t jobId) {
  const INT count = job.GetNetConnectionInfoCount();
  for (INT i = 0; i < count; ++i) {
    ComPtr<ITeskDBRegisterNetConnectionInfo> connection;
    if (FAILED(job.GetNetConnectionInfo(i, connection.ReleaseAndGetAddressOf())) || !connection) return false;
    const std::optional<std::int32_t> id = FindOrInsertNetConnection(*connection.Get());
    if (!id) return false;
    BoundRow link;
    link.Int(jobId).Int(*id);
    if (!Insert(link, L"t_net_connection_application", {L"job_id", L"net_connection_id"})) return false;
  }
  return true;
}

std::optional<std::int32_t> JobWriter::FindOrInsertNetConnection(ITeskDBRegisterNetConnectionInfo& connection) {
  LPCWSTR host = nullptr;
  LPCWSTR user = nullptr;
  LPCWSTR password = nullptr;
  if (FAILED(connection.GetConnection(&host, &user, &password))) {
    log_.Error(L"a network connection of the job could not be read");
    return std::nullopt;
  }
  // The stored form never varies, so equal passwords find the same row.
  std::wstring stored;
  if (FAILED(EncryptPassword(password ? password : L"", stored))) {
    log_.Error(L"the password of a network connection could not be enciphered");
    return std::nullopt;
  }
  BoundRow lookup;
  lookup.Text(TextOf(host)).Text(TextOf(user)).Text(stored);
  std::optional<std::int32_t> found;
  if (lookup.QueryInteger(connection_,
                          L"SELECT net_connection_id FROM t_net_connection"
                          L" WHERE hostname = ? AND username = ? AND password = ?",
                          found, log_) &&
      found)
    return found;
  BoundRow row;
  row.Text(GetShareRoot(TextOf(host))).Text(L"").Text(TextOf(host)).Text(TextOf(user)).Text(stored);
  std::int32_t id = -1;
  if (!Insert(row, L"t_net_connection",
              {L"connection_name", L"connection_comment", L"hostname", L"username", L"password"}, L"net_connection_id",
              &id))
    return std::nullopt;
  return id;
}

// Writes what the second and third job interfaces add. A job object without one of them is still
// valid, and that part is skipped.
bool JobWriter::WriteLaterParts(ITeskDBRegisterJobInfo& job, std::int32_t jobId) {
  ComPtr<ITeskDBRegisterJobInfo2> job2;
  if (SUCCEEDED(job.QueryInterface(IID_ITeskDBRegisterJobInfo2, job2.ReleaseAndGetVoidAddress()))) {
    const INT count = job2->GetNetConnectionIdCount();
    for (INT i = 0; i < count; ++i) {
      INT id = 0;
      // These ids are linked as given, with no lookup here that the connection exists.
      if (FAILED(job2->GetNetConnectionId(i, &id))) return false;
      BoundRow link;
      link.Int(jobId).Int(id);
      if (!Insert(link, L"t_net_connection_application", {L"job_id", L"net_connection_id"})) return false;
    }
    ComPtr<ITeskDBRegisterSovRegistrationInfo> registration;
    // A failed call or a null answer both mean that the job has no such registration, and the job
    // goes on without the row.
    if (SUCCEEDED(job2->GetSovRegistrationInfo(registration.ReleaseAndGetAddressOf())) && registration) {
      BoundRow row;
      row.Int(jobId)
          .Text(TextOf(registration->GetHdxFilePath()))
          .Text(TextOf(registration->GetRecId()))
          .Text(TextOf(registration->GetServerAddr()))
          .Text(TextOf(registration->GetUserCode()))
          .Text(TextOf(registration->GetTicket()))
          .Text(TextOf(registration->GetAdditionalOption()));
      if (!Insert(
              row, L"t_sorvand_registration",
              {L"job_id", L"hdx_file_path", L"rec_id", L"server_addr", L"user_code", L"ticket", L"additional_option"}))
        return false;
    }
  }
  ComPtr<ITeskDBRegisterJobInfo3> job3;
  // Asked of the job itself and outside the block above, so the relational files do not depend on
  // the second interface.
  if (SUCCEEDED(job.QueryInterface(IID_ITeskDBRegisterJobInfo3, job3.ReleaseAndGetVoidAddress()))) {
    const INT count = job3->GetRelationalFileCount();
    for (INT i = 0; i < count; ++i) {
      LPCWSTR path = nullptr;
      INT useFileCopy = 0;
      if (FAILED(job3->GetRelationalFile(i, &path, &useFileCopy))) return false;
      BoundRow row;
      // The loop index is stored as file_index and keeps the files in the order they were added to
      // the job.
      row.Int(jobId).Text(TextOf(path)).Int(useFileCopy).Int(i);
      if (!Insert(row, L"t_source_relational_file", {L"job_id", L"file_path", L"use_file_copy", L"file_index"}))
        return false;
    }
  }
  return true;
}

}  // namespace

std::optional<JobOptionalColumns> ProbeJobOptionalColumns(OdbcConnectionHandle connection) {
  const std::optional<bool> address = ProbeColumn(connection, L"t_job", L"registration_from_addr");
  const std::optional<bool> timing = ProbeColumn(connection, L"t_composite", L"timing");
  const std::optional<bool> crop = ProbeColumn(connection, L"t_source_filter", L"use_crop");
  if (!address || !timing || !crop) return std::nullopt;
  return JobOptionalColumns{*address, *timing, *crop};
}

HRESULT WriteJobRows(OdbcConnectionHandle connection, const JobOptionalColumns& columns, ITeskDBRegisterJobInfo& job,
                     INT& jobId, INT& queueId, DeferredLog& log) {
  return JobWriter(connection, columns, log).Write(job, jobId, queueId);
}
