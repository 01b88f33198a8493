#include "muf/sun_times.h"

#include <cmath>
#include <cstddef>

#include "common/text/number_text.h"
#include "muf/chart.h"
#include "propagation/model_math.h"

namespace soltraza::muf {

namespace {

using text::format_template;

// The chart cell of a chart column (the 1-based text column) in a mark row.
void put_mark(Console& con, int row, int column, const std::string& mark) {
  con.step([&] {
    con.locate(row, column);
    con.print(mark);
  });
}

// " 6:05" style texts of a stored time: the pattern with the hour and the
// whole minutes.
std::string time_in(const char* pattern, float hours, float minutes) {
  return format_template(pattern, {hours, std::floor(minutes)});
}

// A chart table at the cursor hour rounded to a whole column.
float at_cursor(const std::array<float, 49>& table, float cursor_hour) {
  const long i = text::round_whole(cursor_hour);
  if (i < 0 || i >= static_cast<long>(table.size())) throw Fault(ErrorNumber::subscript_out_of_range, "cursor hour");
  return table[static_cast<std::size_t>(i)];
}

}  // namespace

int sun_mark_column(float hour_utc, float minutes, int local_hour_shift) {
  // Offset within the three columns of an hour: the half hour after it from 30 minutes on.
  const float offset = minutes >= 30.0f ? 3.0f : 1.0f;
  // The chart column of the UTC hour.
  float column_hour = std::fmod(hour_utc - static_cast<float>(local_hour_shift), 24.0f);
  if (column_hour < 0.0f) column_hour = column_hour + 24.0f;
  return static_cast<int>(text::round_whole(3.0f * column_hour + offset));
}

void compute_sun_times(Console& con, MufSession& s) {
  // The month table, once in a run.
  if (s.sun_first_pass != 3) {
    s.month_table = propagation::days_before_month;
    s.sun_first_pass = 3;
  }
  // The local station, then the DX station, with the times of the
  // computation.
  for (const bool local : {true, false}) {
    const float lat_deg = local ? s.lat_local_deg : s.lat_dx_deg;
    // No sunrise or no sunset: nothing for this station, its times stay.
    if (!(local ? s.sun_local_rises_and_sets : s.sun_dx_rises_and_sets)) continue;
    const SunTimes& times = local ? s.sun_local : s.sun_dx;
    const int rise_column = sun_mark_column(times.rise_hour, times.rise_min, s.local_hour_shift);
    const int set_column = sun_mark_column(times.set_hour, times.set_min, s.local_hour_shift);
    if (local) {
      // Local marks on the local-time row.
      put_mark(con, 23, rise_column, s.sunrise_symbol);
      put_mark(con, 23, set_column, s.sunset_symbol);
      continue;
    }
    // A DX station far into the polar regions gets no marks.
    if (lat_deg > polar_lat_deg || lat_deg < -polar_lat_deg) continue;
    // DX marks on the DX row; in the Greenwich band also on the GMT row.
    put_mark(con, 24, rise_column, s.sunrise_symbol);
    put_mark(con, 24, set_column, s.sunset_symbol);
    if (s.shifts.greenwich_band) {
      put_mark(con, 22, rise_column, "s");
      put_mark(con, 22, set_column, "p");
    }
  }

  // The chart snapshot, once per computation.
  if (!s.chart_snapshot_taken) {
    con.step([&] { s.chart_snapshot = con.get_image(0, 0, 639, 199); });
    s.chart_snapshot_taken = true;
  }

  // The circuit panel may be called from now on.
  con.key_trap(console::EventKey::f1, console::TrapState::on);
}

void sun_times_readout(Console& con, MufSession& s, std::string& key) {
  const bool key_f = key == "F" || key == "f";
  const bool key_o = key == "O" || key == "o";
  // The clock.
  con.step([&] {
    con.locate(2, 65);
    con.print(con.time_text());
  });
  // The date.
  if (key_f) {
    con.step([&] {
      con.locate(1, 64);
      con.print(con.date_text());
    });
  }
  if (key_o) {
    // The local station's sunrise and sunset.
    con.step([&] {
      con.locate(3, 3);
      con.print_line(s.sunrise_symbol + "Orto: " + time_in("##:## ", s.sun_local.rise_hour, s.sun_local.rise_min) +
                     " " + s.sunset_symbol + "Ocaso:" + time_in(" ##:##", s.sun_local.set_hour, s.sun_local.set_min) +
                     " Hs. en " + s.local_call + std::string(11, ' '));
    });
    // The DX station's, on the next line, unless it is in the polar regions.
    con.step([&] {
      con.locate(std::nullopt, 4);
      if (s.lat_dx_deg > polar_lat_deg || s.lat_dx_deg < -polar_lat_deg) {
        con.print("Dia o Noche continua ( V / I )  en DX       ");
      } else {
        con.print(s.sunrise_symbol + "Orto: " + time_in("##:## ", s.sun_dx.rise_hour, s.sun_dx.rise_min) + " " +
                  s.sunset_symbol + "Ocaso:" + time_in(" ##:##", s.sun_dx.set_hour, s.sun_dx.set_min) +
                  " Hs. en DX          ");
      }
    });
    key.clear();
  }
  // MUF, FOT and LUF at the cursor hour.
  if (key_f) {
    con.step([&] {
      con.locate(2, 76);
      con.print(format_template("M ##", {at_cursor(s.chart_muf, s.cursor_hour)}));
    });
    con.step([&] {
      con.locate(3, 76);
      con.print(format_template("O ##", {at_cursor(s.chart_fot, s.cursor_hour)}));
    });
    con.step([&] {
      con.locate(4, 76);
      con.print(format_template("L ##", {at_cursor(s.chart_luf, s.cursor_hour)}));
    });
  }
  // The pause of the pass.
  con.pause_counts(250);
}

}  // namespace soltraza::muf
