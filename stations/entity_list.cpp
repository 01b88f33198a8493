/*
 * Reads ENTIDADES in one pass and returns the whole list or throws, so a single bad record leaves
 * the caller with no list.
 */
#include "stations/entity_list.h"

#include <cmath>

#include "common/files/field_reader.h"
#include "common/text/fault.h"
#include "propagation/model_math.h"

namespace soltraza::stations {

std::vector<Destination> read_entity_list(const std::filesystem::path& folder) {
  auto reader = files::open_field_reader(folder, entity_list_name);
  std::vector<Destination> list;
  while (!reader.at_end()) {
    // Counted from 1: with two records stored, a fault in the next one names record 3.
    const std::string where = std::string(entity_list_name) + ": record " + std::to_string(list.size() + 1);
    Destination d;
    try {
      d.prefix = reader.read_text();
      d.name = reader.read_text();
      d.continent = reader.read_text();
      const float cq = reader.read_number();
      const float itu = reader.read_number();
      d.lat_deg = reader.read_number();
      d.lon_deg = reader.read_number();
      d.entity = reader.read_text();
      // The zones must be whole before the casts below, which would cut 14.5 to 14 unnoticed.
      if (cq != std::floor(cq) || itu != std::floor(itu) || cq < 1 || cq > 40 || itu < 1 || itu > 90)
        throw Fault(ErrorNumber::illegal_function_call, "zones");
      d.cq_zone = static_cast<int>(cq);
      d.itu_zone = static_cast<int>(itu);
    } catch (const Fault&) {
      // The zones fault thrown above lands here too and gains the record number.
      throw Fault(ErrorNumber::illegal_function_call, where + " cannot be read");
    }
    // With an empty entity, call_area() would be true for any record that has a prefix.
    if (d.prefix.empty() || d.entity.empty() || !propagation::on_the_globe(d.lat_deg, d.lon_deg))
      throw Fault(ErrorNumber::illegal_function_call, where + " cannot be read");
    list.push_back(std::move(d));
  }
  return list;
}

}  // namespace soltraza::stations
