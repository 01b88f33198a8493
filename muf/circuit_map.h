#pragma once
// The circuit and grey-line map: both stations, the great circle through
// them and the day/night boundary at the clock time on the world map of
// MAPA.MUF; the circuit panel of F1 with the running date and clock and the
// ten-minute refresh of the grey line; and the way back to the chart.
#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

using console::Console;

// The world map picture, a screen image of the graphics mode.
inline constexpr const char* map_picture_file = "MAPA.MUF";
// The grey line of the panel is redrawn this often.
inline constexpr int panel_refresh_s = 600;

// Draws the map screen: the picture (loaded invisibly and shown at once
// while the map-loaded flag is off, else put back from the map snapshot),
// the date and activity texts, the station marks and panels, the path, the
// grey line for the clock time combined with the map by exclusive or, a
// small sun at the subsolar point, the frame and the title; leaves the
// graphics mode with the finished map and the map snapshot holding it, and
// F1 armed to call show_circuit_panel (the handler captures con and s by
// reference: both live for the whole run).
void draw_map_screen(Console& con, MufSession& s);

// F1 while the chart is shown: the last map screen with the circuit panel,
// the running date and clock, the map redrawn from the picture every 600
// seconds, until Return brings back the chart (restore_chart_screen).
void show_circuit_panel(Console& con, MufSession& s);

// Clears the screen and puts the chart snapshot back at (0,0).
void restore_chart_screen(Console& con, ChartScreen& s);

// Screen position of the subsolar point for the sun's declination and the
// subsolar longitude (degrees, west positive, brought into -180..180).
propagation::ScreenPoint subsolar_point(float declination_deg, float subsolar_lon_deg);

}  // namespace soltraza::muf
