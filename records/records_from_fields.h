// Each record made from its MATLAB fields by walking its Form: every value
// checked against what the file form holds and what Read accepts, so that
// every record written reads back. A member that only 'AllFields' shows is
// taken when its field is present and otherwise keeps the record's default.
#pragma once

#include "records/record_fields.h"

// False, with the problem set through fields, when a field does not fit.
// Defined for every record type of records/record_type.h.
template <typename Record>
bool RecordFromFields(RecordFields& fields, Record& record);
