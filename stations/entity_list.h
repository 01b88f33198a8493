#pragma once
// ENTIDADES, the supplied list of the destinations of `soltraza ahora`:
// every DXCC entity at one point, and after it each of its call areas at
// its own (made by tools/latlong from the country file and LATLONG).
// Fields of a record: prefix, name, continent, CQ zone, ITU zone, latitude
// and longitude (degrees, north and west positive), the entity's primary
// prefix, read by the suite's field rule.
#include <filesystem>
#include <string>
#include <vector>

namespace soltraza::stations {

inline constexpr const char* entity_list_name = "ENTIDADES";

struct Destination {
  std::string prefix;     // the entity's primary prefix, or the call area's (W2, JA1)
  std::string name;       // code page 437, as the file holds it
  std::string continent;  // AF, AN, AS, EU, NA, OC, SA
  int cq_zone = 0;
  int itu_zone = 0;
  float lat_deg = 0.0f;
  float lon_deg = 0.0f;  // west positive
  std::string entity;    // the primary prefix of its entity
  bool call_area() const { return prefix != entity; }
};

// Every record of the list in the folder, in file order. A missing file is
// a Fault (file not found); a record that cannot be read whole (a field
// missing, a number out of range, a point off the globe) is a Fault naming
// its number.
std::vector<Destination> read_entity_list(const std::filesystem::path& folder = ".");

}  // namespace soltraza::stations
