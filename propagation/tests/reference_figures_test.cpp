// How far to trust the circuit's geometry and its sun times, against peer
// libraries: the distance and the bearing against the geodesics of the
// WGS84 ellipsoid (GeographicLib), sunrise and sunset against an almanac's
// (libnova: the sun's upper limb on the horizon, with refraction). The
// figures are those the guide and the README quote; the test prints them
// and fails when they move away from what those pages say.
#include <gtest/gtest.h>
#include <libnova/julian_day.h>
#include <libnova/solar.h>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "propagation/circuit_prediction.h"

namespace soltraza::propagation {
namespace {

struct Misfit {
  double sum_squares = 0.0;
  double worst = 0.0;
  int count = 0;
  void add(double e) {
    sum_squares += e * e;
    worst = std::max(worst, std::fabs(e));
    ++count;
  }
  double rms() const { return count ? std::sqrt(sum_squares / count) : 0.0; }
};

// The difference of two bearings, degrees, -180..180.
double bearing_difference(double a, double b) {
  double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
  return d;
}

TEST(ReferenceFigures, DistancesAndBearingsAgainstTheEllipsoid) {
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  struct Band {
    double from_km, to_km;
    Misfit distance, bearing;
  };
  std::vector<Band> bands = {{0, 300, {}, {}},      {300, 1000, {}, {}},    {1000, 3000, {}, {}},
                             {3000, 10000, {}, {}}, {10000, 16000, {}, {}}, {16000, 19500, {}, {}}};
  std::mt19937 random(27);
  std::uniform_real_distribution<float> lat(-70.0f, 70.0f), lon(-179.0f, 179.0f), near(-8.0f, 8.0f);
  for (int i = 0; i < 4000; ++i) {
    CircuitInputs in;
    in.lat_local_deg = std::round(lat(random) * 100.0f) / 100.0f;
    in.lon_local_deg = std::round(lon(random) * 100.0f) / 100.0f;
    // A quarter of the circuits short, the rest anywhere.
    in.lat_dx_deg = i % 4 ? std::round(lat(random) * 100.0f) / 100.0f
                          : std::clamp(in.lat_local_deg + std::round(near(random) * 100.0f) / 100.0f, -80.0f, 80.0f);
    in.lon_dx_deg = i % 4 ? std::round(lon(random) * 100.0f) / 100.0f : in.lon_local_deg + near(random);
    if (in.lon_dx_deg > 180.0f) in.lon_dx_deg -= 360.0f;
    if (in.lon_dx_deg < -180.0f) in.lon_dx_deg += 360.0f;
    in.month = 6;
    in.day = 1;
    in.wolf = 100;
    const CircuitPrediction p = predict_circuit(in);
    double s12 = 0, azi1 = 0, azi2 = 0;
    // East positive for the library.
    wgs84.Inverse(in.lat_local_deg, -in.lon_local_deg, in.lat_dx_deg, -in.lon_dx_deg, s12, azi1, azi2);
    const double km = s12 / 1000.0;
    for (Band& b : bands)
      if (km >= b.from_km && km < b.to_km) {
        b.distance.add(static_cast<double>(p.distance_km) - km);
        b.bearing.add(bearing_difference(static_cast<double>(p.azimuth_deg), azi1));
      }
  }
  std::printf("distance (km)        circuits  distance rms  worst   bearing rms  worst\n");
  for (const Band& b : bands) {
    std::printf("%6.0f to %6.0f km  %6d    %7.1f km %7.1f km  %6.2f°  %6.2f°\n", b.from_km, b.to_km, b.distance.count,
                b.distance.rms(), b.distance.worst, b.bearing.rms(), b.bearing.worst);
    ASSERT_GT(b.distance.count, 50);
    // The guide: "within about 35 km rms at every length".
    EXPECT_LT(b.distance.rms(), 40.0) << b.from_km;
  }
  // "A short path's bearing by several degrees, a long one's by tenths."
  EXPECT_GT(bands[1].bearing.rms(), 1.0);
  EXPECT_LT(bands[3].bearing.rms(), 1.0);
  EXPECT_LT(bands[4].bearing.rms(), 1.0);
}

// The almanac's sunrise and sunset of a day, minutes of the day UTC; false
// when the sun does not rise or set.
bool almanac_sun(int month, int day, double lat, double lon_east, double& rise_min, double& set_min) {
  ln_date date{2026, month, day, 0, 0, 0.0};
  const double jd = ln_get_julian_day(&date);
  ln_lnlat_posn observer{lon_east, lat};
  ln_rst_time rst{};
  // The events about the station's own noon.
  if (ln_get_solar_rst(jd - lon_east / 360.0, &observer, &rst) != 0) return false;
  const auto minutes = [&](double event_jd) { return std::fmod((event_jd - jd) * 1440.0 + 10.0 * 1440.0, 1440.0); };
  rise_min = minutes(rst.rise);
  set_min = minutes(rst.set);
  return true;
}

double minute_difference(double a, double b) { return std::fmod(a - b + 1440.0 * 1.5, 1440.0) - 720.0; }

TEST(ReferenceFigures, SunriseAndSunsetAgainstAnAlmanac) {
  struct Zone {
    double from_lat, to_lat;
    Misfit misfit;
  };
  std::vector<Zone> zones = {{0, 30, {}}, {30, 60, {}}, {60, 66, {}}};
  for (double lat = -65.5; lat <= 65.5; lat += 3.5)
    for (double lon = -170.0; lon <= 170.0; lon += 85.0)
      for (int month = 1; month <= 12; ++month)
        for (const int day : {5, 20}) {
          CircuitInputs in;
          in.lat_local_deg = static_cast<float>(lat);
          in.lon_local_deg = static_cast<float>(lon);
          in.lat_dx_deg = 0.0f;
          in.lon_dx_deg = 10.0f;
          in.month = static_cast<float>(month);
          in.day = static_cast<float>(day);
          in.wolf = 100;
          const CircuitPrediction p = predict_circuit(in);
          double rise = 0, set = 0;
          if (!p.sun_local.rises_and_sets || !almanac_sun(month, day, lat, -lon, rise, set)) continue;
          const double model_rise = p.sun_local.times.rise_hour * 60.0 + p.sun_local.times.rise_min;
          const double model_set = p.sun_local.times.set_hour * 60.0 + p.sun_local.times.set_min;
          for (Zone& z : zones)
            if (std::fabs(lat) >= z.from_lat && std::fabs(lat) < z.to_lat) {
              z.misfit.add(minute_difference(model_rise, rise));
              z.misfit.add(minute_difference(model_set, set));
            }
        }
  std::printf("latitude        times   rms      worst\n");
  for (const Zone& z : zones)
    std::printf("%2.0f to %2.0f deg  %5d  %5.1f min  %5.1f min\n", z.from_lat, z.to_lat, z.misfit.count, z.misfit.rms(),
                z.misfit.worst);
  // The guide: "3 to 7 minutes from the almanac's below 60 degrees, up to
  // an hour near the polar circles".
  EXPECT_LT(zones[0].misfit.rms(), 7.0);
  EXPECT_LT(zones[1].misfit.rms(), 7.0);
  EXPECT_LT(zones[1].misfit.worst, 15.0);
  EXPECT_LT(zones[2].misfit.worst, 75.0);
}

}  // namespace
}  // namespace soltraza::propagation
