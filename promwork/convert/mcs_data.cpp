/*
 * Steps through an MCS input's data records, passing over empty ones and other types.
 */
#include "promwork/convert/mcs_data.h"

namespace promwork {

bool McsDataRecords::next() {
  while (!done_) {
    releaseRecordData(record_);
    if (readMcsRecord(input_, record_) == 0) break;
    if (record_.type == kEofRecord) done_ = true;
    else if (record_.type == kDataRecord && record_.count > 0) return true;
  }
  // Whatever was read last, the record then counts no bytes.
  record_.count = 0;
  return false;
}

}  // namespace promwork
