#pragma once
// Geometry of the world maps: the projection onto the 640 x 200 screen, the
// sun's position for a date, great circles given by three plane coefficients
// (the path between two stations and the day/night boundary), and the
// tracer that turns a great circle into a polyline of screen points.
//
// Angles in degrees (latitude north positive, longitude west positive) unless
// a name says radians. Single precision in the order of the method. The
// functions update the values the program keeps (the plane, the sun, the
// tracer's working values); a statement that fails (a division by zero) is
// skipped under the error rule and leaves what it would have set as it was.
#include <array>

#include "propagation/model_math.h"

namespace soltraza::propagation {

// Cumulative days before each month, no leap years.
inline constexpr std::array<int, 12> days_before_month{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The projection of the world maps onto the 640 x 200 screen: x =
// map_greenwich_x - map_x_per_degree lon for a west-positive longitude
// (180 W at column 4, Greenwich 318, 180 E 632); an east longitude brought
// into 180..360 counts from map_east_x, where 360 would lie. y =
// map_north_pole_y + map_y_per_degree (90 - lat): North Pole 2, equator 66
// (map_equator_y), South Pole 130.
inline constexpr float map_greenwich_x = 318.0f;
inline constexpr float map_east_x = 946.0f;
inline constexpr float map_x_per_degree = 1.7444f;
inline constexpr float map_y_per_degree = 0.7111f;
inline constexpr float map_north_pole_y = 2.0f;
inline constexpr float map_equator_y = 66.0f;

// Screen column of a longitude in -180..180: round(318 - 1.7444 lon),
// 180 W at column 4, Greenwich 318, 180 E 632.
int map_column(float lon_deg);
// Screen row of a latitude: round(66 - 0.7111 lat), North Pole 2, equator 66,
// South Pole 130.
int map_row(float lat_deg);
// Column of a station mark, longitude brought into 0..360 (east longitudes
// + 360): round(318 - 1.7444 lon) up to 180, round(946 - 1.7444 lon) above.
int marker_column(float lon_360_deg);
// Row of a station mark: round((90 - lat) * 0.7111 + 2).
int marker_row(float lat_deg);

// The sun for a date.
struct SunPosition {
  float day_number = 0.0f;            // N: days before the month + day
  float declination_deg = 0.0f;       // delta
  float equation_of_time_min = 0.0f;  // E
};

// Day number, declination (degrees) and equation of time (minutes) for a
// month number (rounded to a whole month) and a day; a day past the month's
// end runs on. A month that does not round to 1..12 is a Fault on the day
// number, which then keeps its value (the declination and equation of time
// follow from it).
void sun_position(SunPosition& sun, float month, float day);

// A great circle: the points of colatitude theta and longitude lambda
// (radians) with a sin(theta) cos(lambda) + b sin(theta) sin(lambda) + c cos(theta) = 0,
// and the reference point that chooses the hemisphere of each traced point.
struct GreatCircle {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float ref_lon_deg = 0.0f;  // lambda_R
  float ref_lat_deg = 0.0f;  // phi_R
};

// Ends of the path as offset by path_plane, degrees, longitudes in -180..180.
struct PathEnds {
  float lat_local_deg = 0.0f;
  float lon_local_deg = 0.0f;
  float lat_dx_deg = 0.0f;
  float lon_dx_deg = 0.0f;
};

// The great circle through both stations from their whole-degree coordinates
// (negative longitudes raised by 360). The ends are offset (+0.03 / +0.04
// degrees local, +0.02 / +0.05 DX, longitudes above 180 lowered by 360) so
// that they never coincide with each other or a pole; gives those ends.
PathEnds path_plane(GreatCircle& plane, float lat_local_deg, float lon_local_deg, float lat_dx_deg, float lon_dx_deg);

// The day/night boundary for the sun's declination (degrees), the equation of
// time (minutes) and a clock time. Minutes of exactly 0 at 0, 12 or 24 hours
// become 0.01 (in the caller's variable). Gives the subsolar longitude,
// degrees west positive.
float terminator_plane(GreatCircle& plane, float declination_deg, float equation_of_time_min, float hours,
                       float& minutes);

// A screen point, x 0..639 rightwards, y 0..199 downwards.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Where a traced polyline goes: the first point alone, then each later
// point joined to the one before by a straight line.
class PolylineSink {
 public:
  virtual ~PolylineSink() = default;
  virtual void first_point(ScreenPoint point) = 0;
  virtual void line_to(ScreenPoint point) = 0;
};

// Whether the tracer takes a node longitude of at most 0.001 degrees as 0.
enum class NodeSnap { snap, keep };

// The tracer's working values, kept from one trace to the next.
struct TraceState {
  float node_lon_deg = 0.0f;  // nu, where the circle crosses the equator, -90..90
  int flip_rule = 0;          // 1 or 2, the hemisphere rule chosen from nu and lambda_R
  float sine = 0.0f;          // s of the last point
  float colat_deg = 0.0f;     // v of the last point, 0 North Pole .. 180 South Pole
};

inline constexpr int trace_point_count = 121;
// Longitude of trace point i, 180 (W) down to -180 in steps of 3 degrees.
inline float trace_lon_deg(int i) { return static_cast<float>(180 - 3 * i); }

// Traces a great circle as 121 screen points from column 4 (180 W) to
// column 632 (180 E) into the sink. Faults of the sink (its drawing) are
// the sink's own; anything it throws ends the trace.
void trace_great_circle(const GreatCircle& plane, NodeSnap snap, TraceState& state, PolylineSink& sink);

}  // namespace soltraza::propagation
