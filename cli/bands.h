#pragma once
// The amateur bands of the command line's band columns, from 160 m to 6 m,
// and the --bandas option that chooses some of them. A band is open in an
// hour when it lies between the hour's LUF and MUF (circuit_report.h).
#include <array>
#include <string_view>
#include <vector>

namespace soltraza::cli {

struct AmateurBand {
  float mhz;           // the frequency the columns name, the band's lower edge
  const char* metres;  // "160m"
};

inline constexpr std::array<AmateurBand, 11> amateur_bands = {{{1.8f, "160m"},
                                                               {3.5f, "80m"},
                                                               {5.3f, "60m"},
                                                               {7.0f, "40m"},
                                                               {10.1f, "30m"},
                                                               {14.0f, "20m"},
                                                               {18.1f, "17m"},
                                                               {21.0f, "15m"},
                                                               {24.9f, "12m"},
                                                               {28.0f, "10m"},
                                                               {50.0f, "6m"}}};

// Their frequencies, MHz, lowest first: the bands a forecast reports unless
// --bandas chooses.
inline constexpr std::array<float, amateur_bands.size()> amateur_bands_mhz = [] {
  std::array<float, amateur_bands.size()> mhz{};
  for (std::size_t i = 0; i < amateur_bands.size(); ++i) mhz[i] = amateur_bands[i].mhz;
  return mhz;
}();

// "--bandas 7,14,21", "40m,20m" or both mixed: bands of the list by their
// MHz or their metres, separated by commas; the chosen bands lowest first,
// each once. Anything else is a UsageError naming it and the bands there are.
std::vector<float> parse_bands(std::string_view text, std::string_view option = "--bandas");

}  // namespace soltraza::cli
