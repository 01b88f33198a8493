#pragma once
// Fixture files and key scripts of the muf screen tests.
#include <string>

#include "common/testing/checks.h"
#include "common/testing/headless_run.h"

namespace soltraza::muf_test {

inline const std::string qth_dat = "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n";
inline const std::string wolf_file = "F150,12-21-1994\r\n";
// EA before the longer prefixes that begin with it; a record at 180 W and
// one past it.
inline const std::string latlong_end_record = "ZZZ,\"FIN DE TABLA\",0,0\r\n";
inline const std::string latlong =
    "EA,\"ESPANA\",40.4,3.7\r\n"
    "EA6,\"BALEARES\",39.5,-2.9\r\n"
    "EA8,\"CANARIAS\",28.1,15.4\r\n"
    "K,\"ESTADOS UNIDOS\",40.7,74\r\n"
    "KH6,\"HAWAII\",21.3,157.9\r\n"
    "XX8,\"BORDE\",-10,180\r\n"
    "XX9,\"LEJOS\",10,180.5\r\n" +
    latlong_end_record;

// The three station files.
inline void put_station_files(testing::HeadlessSession& session) {
  session.put_file("QTH.DAT", qth_dat);
  session.put_file("WOLF", wolf_file);
  session.put_file("LATLONG", latlong);
}

// Any key but I leaves the title for the entry screen.
inline const std::string skip_title = "x";
// The stored station, 15 December, the Wolf number from WOLF, short path.
inline const std::string stored_entries = "\n12\n15\n\n1\n";
// From the title to the chart of the circuit to K.
inline const std::string to_chart_k = skip_title + stored_entries + "K\n\n";

using testing::trimmed;

}  // namespace soltraza::muf_test
