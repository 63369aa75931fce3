// The flat-file driver (driver 2 of the record-file layer): records of one fixed length kept back
// to back in a plain file with no header and no index, as the security types file BONDTYPE is.
// Record n (from 1) starts at byte (n - 1) x record length; a record of all zero bytes is an empty
// slot that steps pass over, and deleting a record leaves such a slot (it is never reused).
// "Key order" is file order; a find scans from the first record. The driver owns the open file
// descriptors of its handles.
#pragma once

#include "store/record_file.h"

namespace tarvelin {

// The driver's operations, for install_driver(kFlatFileDriver, ...).
const RecordDriver* flat_file_driver();

}  // namespace tarvelin
