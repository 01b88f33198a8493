/*
 * Builds the operator's station record in memory and hands it, with the resolved target and backup
 * names, to the file replacement.
 */
#include "stations/qth_writer.h"

#include "common/files/file_names.h"
#include "common/files/file_ops.h"
#include "common/files/file_text.h"

namespace soltraza::stations {

std::string station_record(const StoredStation& station) {
  files::FileText out;
  // read_local_station takes the five fields by position, so this order must stay the same as its
  // reads.
  out.quoted_text(station.call)
      .quoted_text(station.locality)
      .quoted_number(station.lat_deg)
      .quoted_number(station.lon_deg)
      .quoted_number(station.spare)
      .end_record();
  return out.bytes();
}

void write_local_station(const std::filesystem::path& folder, const StoredStation& station) {
  files::replace_file(files::resolve_for_write(folder, local_station_file), station_record(station),
                      files::resolve_for_write(folder, local_station_backup));
}

}  // namespace soltraza::stations
