// The prediction of a circuit: the figures every screen of muf shows, from
// the inputs alone.
#include "propagation/circuit_prediction.h"

#include <gtest/gtest.h>

#include <string>

namespace soltraza::propagation {
namespace {

// Longitudes count positive to the west: 3.7 is 3.7 W and 74 is 74 W, so a station in the east
// takes a negative value. Tests that need another circuit change single fields of the returned
// copy.
CircuitInputs madrid_new_york(Path path = Path::short_path) {
  CircuitInputs in;
  in.lat_local_deg = 40.4f;
  in.lon_local_deg = 3.7f;
  in.lat_dx_deg = 40.7f;
  in.lon_dx_deg = 74.0f;
  in.month = 12.0f;
  in.day = 15.0f;
  in.wolf = 100.0f;
  in.path = path;
  return in;
}

TEST(CircuitPrediction, MadridNewYorkFiguresOfBothPaths) {
  struct Case {
    Path path;
    long distance_km;
    long azimuth_deg;
    long f_hops;
  };
  // The two rows describe one great circle walked in opposite directions, so they must agree with
  // each other: 5812 + 34211 = 40023 km, a full turn of the globe, and the azimuths 295 and 115
  // differ by 180 degrees.
  const Case cases[] = {{Path::short_path, 5812, 295, 2}, {Path::long_path, 34211, 115, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path == Path::long_path ? "long path" : "short path");
    const CircuitPrediction p = predict_circuit(madrid_new_york(c.path));
    EXPECT_EQ(p.distance_km, c.distance_km);
    EXPECT_EQ(p.azimuth_deg, c.azimuth_deg);
    EXPECT_EQ(p.f_hops, c.f_hops);
    // Madrid is in the Greenwich band: no shift of the chart, the DX row from 19.
    EXPECT_EQ(p.shifts.chart_hour_shift, 0);
    EXPECT_TRUE(p.shifts.greenwich_band);
    EXPECT_EQ(p.local_hour_shift, 0);
    // 19 is five hours behind Greenwich counted modulo 24: 24 - 5 = 19.
    EXPECT_EQ(p.dx_hour_shift, 19);
  }
}

TEST(CircuitPrediction, MadridNewYorkHoursChartAndSun) {
  const CircuitPrediction p = predict_circuit(madrid_new_york());
  // There are 25 entries because step 24 closes the day on the hour at which step 0 opened it.
  // TheWholeDayOfTheWorkedExample in the hour model tests holds the same MUF and FOT figures, so a
  // change of the model has to be entered in both places.
  const float muf[25] = {10, 10, 10, 10, 10, 10, 10, 9,  9,  9,  17, 20, 22,
                         23, 24, 24, 23, 21, 18, 13, 12, 12, 11, 11, 10};
  const float fot[25] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 13, 16, 17, 18, 19, 19, 18, 16, 14, 9, 9, 8, 8, 8, 7};
  for (int h = 0; h <= 24; ++h) {
    SCOPED_TRACE("hour " + std::to_string(h));
    const auto i = static_cast<std::size_t>(h);
    EXPECT_EQ(p.hours.muf[i], muf[i]);
    EXPECT_EQ(p.hours.fot[i], fot[i]);
    // No shift, and no FOT below the LUF that day: the chart is the hour table.
    EXPECT_EQ(p.chart.muf[i], muf[i]);
    EXPECT_EQ(p.chart.fot[i], fot[i]);
    // The LUF is compared with the hour table and not with literals, since its steps of 0.8 have
    // no exact float form.
    EXPECT_EQ(p.chart.luf[i], p.hours.luf[i]);
  }
  // The 30 November is day 334 of a 365-day year, and 334 + 15 = 349.
  EXPECT_EQ(p.sun.day_number, 349.0f);
  // Madrid about 07:35 and 16:50 UTC, New York about 12:15 and 21:30 UTC.
  EXPECT_TRUE(p.sun_local.rises_and_sets);
  // Hours and minutes are separate fields, so a sunrise at about 07:35 reads 7 here and not 7.58.
  EXPECT_EQ(p.sun_local.times.rise_hour, 7.0f);
  EXPECT_EQ(p.sun_local.times.set_hour, 16.0f);
  EXPECT_TRUE(p.sun_dx.rises_and_sets);
  EXPECT_EQ(p.sun_dx.times.rise_hour, 12.0f);
  EXPECT_EQ(p.sun_dx.times.set_hour, 21.0f);
}

TEST(CircuitPrediction, StationsOfEqualCoordinatesAreMovedApartInTheWorkingCircuitOnly) {
  CircuitInputs in = madrid_new_york();
  // The stations count as equal by the size of their coordinates, whatever the sign: 40 and -40,
  // 10 and -10. Each coordinate then moves away from zero by its own small step, 0.01, 0.01, 0.02
  // and 0.03 degrees.
  in.lat_local_deg = 40.0f;
  in.lon_local_deg = 10.0f;
  in.lat_dx_deg = -40.0f;
  in.lon_dx_deg = -10.0f;
  const CircuitPrediction p = predict_circuit(in);
  EXPECT_FLOAT_EQ(p.circuit.lat_local_deg, 40.01f);
  EXPECT_FLOAT_EQ(p.circuit.lon_local_deg, 10.01f);
  EXPECT_FLOAT_EQ(p.circuit.lat_dx_deg, -40.02f);
  EXPECT_FLOAT_EQ(p.circuit.lon_dx_deg, -10.03f);
  EXPECT_EQ(in.lon_dx_deg, -10.0f);
}

TEST(CircuitPrediction, TheSameInputsGiveTheSamePrediction) {
  const CircuitPrediction first = predict_circuit(madrid_new_york());
  // The long path runs in between and its result is dropped: anything a call left behind for the
  // next one would show up as a difference in the third prediction.
  predict_circuit(madrid_new_york(Path::long_path));
  const CircuitPrediction again = predict_circuit(madrid_new_york());
  EXPECT_EQ(again.hours.muf, first.hours.muf);
  EXPECT_EQ(again.hours.luf, first.hours.luf);
  EXPECT_EQ(again.distance_km, first.distance_km);
}

TEST(CircuitPrediction, AStationInPolarNightKeepsTheSunTimesOfTheCarry) {
  CircuitInputs in = madrid_new_york();
  in.lat_local_deg = 80.0f;  // 80 N in mid December
  in.lon_local_deg = -15.0f;
  CircuitCarry carry;
  // The order is sunrise hour, sunrise minute, sunset hour, sunset minute. The figures are
  // arbitrary, so finding them in the result shows that they came from the carry.
  carry.sun_local = SunTimes{5.0f, 6.0f, 17.0f, 8.0f};
  const CircuitPrediction p = predict_circuit(in, carry);
  EXPECT_FALSE(p.sun_local.rises_and_sets);
  EXPECT_EQ(p.sun_local.times.rise_hour, 5.0f);
  EXPECT_EQ(p.sun_local.times.set_min, 8.0f);
  EXPECT_TRUE(p.sun_dx.rises_and_sets);
  // The carry handed on for the next prediction keeps the old times too, so they survive a run of
  // days without sunrise.
  EXPECT_EQ(p.carry().sun_local.set_hour, 17.0f);
}

TEST(ChartTables, ColumnsFromTheShiftedStepsWithFotAndMufRaisedToTheLuf) {
  HourTables hours;
  for (int h = 0; h <= 24; ++h) {
    const auto i = static_cast<std::size_t>(h);
    hours.luf[i] = 2.0f;
    hours.fot[i] = 10.0f + static_cast<float>(h);
    hours.muf[i] = 20.0f + static_cast<float>(h);
  }
  // Step 3 alone has its FOT and MUF below the LUF, the MUF even below zero, so it shows the
  // raising while its neighbours show values left as they were.
  hours.luf[3] = 7.2f;
  hours.fot[3] = 5.0f;
  hours.muf[3] = -2.0f;
  const ChartTables same = chart_tables(hours, 0);
  EXPECT_EQ(same.luf[3], 7.2f);
  EXPECT_EQ(same.fot[3], 7.2f);
  EXPECT_EQ(same.muf[3], 7.2f);
  EXPECT_EQ(same.fot[4], 14.0f);
  // Shift 20: column i is index 20 + i up to index 24, then index i - 4.
  const ChartTables shifted = chart_tables(hours, 20);
  // The FOT is 10 + index, which lets each column name its source: 30 is index 20 and 34 is index
  // 24. Column 5 holds 11, index 1, because steps 24 and 0 are the same hour and the wrap skips
  // index 0. Column 25 lies past the day and stays zero.
  EXPECT_EQ(shifted.fot[0], 30.0f);
  EXPECT_EQ(shifted.fot[4], 34.0f);
  EXPECT_EQ(shifted.fot[5], 11.0f);
  EXPECT_EQ(shifted.fot[7], 7.2f);  // index 3, raised
  EXPECT_EQ(shifted.fot[25], 0.0f);
}

}  // namespace
}  // namespace soltraza::propagation
