#pragma once
// The enabled preset groups of the job database, by ascending group id,
// each with the presets of allPresets that its application rows name, in
// the order the rows arrive. A row naming no preset of the list (disabled,
// or its table missing) adds nothing; a group row whose id is NULL or whose
// text or table number does not fit is skipped with an error line naming
// only the group id.
//
// S_OK with groups, S_FALSE with none, E_FAIL when the statement fails or
// cannot be made (the driver's message is logged; the groups read before
// are appended all the same).
//
// Threads: the caller's; one statement on the connection.

#include <vector>

#include "TeskDBConnector.h"
#include "TeskDBJobRegister/presetlist/PresetQuery.h"

using EncoderGroupList = std::vector<platform::ComPtr<ITeskDBEncoderGroupSetting>>;

[[nodiscard]] HRESULT QueryEncoderGroupSetting(ITeskLogger* logger, OdbcConnectionHandle connection,
                                               EncoderGroupList& groups, const PresetList& allPresets);
