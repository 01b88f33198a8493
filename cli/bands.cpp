/*
 * Turns the text of a band option into frequencies of amateur_bands. parse_bands cuts it at the
 * commas and find_band looks up each word by metres or MHz; a word not found ends in a UsageError
 * that lists what band_names gives.
 */
#include "cli/bands.h"

#include <algorithm>
#include <string>

#include "cli/command_line.h"

namespace soltraza::cli {

namespace {

// "1.8, 3.5, ... 50 MHz (o 160m ... 6m)": for the message of a bad list.
std::string band_names() {
  std::string mhz, metres;
  for (const AmateurBand& b : amateur_bands) {
    std::string number = std::to_string(b.mhz);
    // "7.000000" becomes "7." and then "7"; the point stops the trimming, so 50 keeps its zero.
    number.erase(number.find_last_not_of('0') + 1);
    if (number.ends_with('.')) number.pop_back();
    mhz += (mhz.empty() ? "" : " ") + number;
    metres += (metres.empty() ? "" : " ") + std::string(b.metres);
  }
  return mhz + " MHz o " + metres;
}

const AmateurBand* find_band(std::string_view word) {
  for (const AmateurBand& b : amateur_bands) {
    if (word == b.metres) return &b;
    // The frequency as the columns write it ("7", "10.1"), or with a
    // trailing ".0" ("7.0", as the chart of muf labels it).
    std::string number = std::to_string(b.mhz);
    number.erase(number.find_last_not_of('0') + 1);
    if (number.ends_with('.')) number.pop_back();
    if (word == number || word == number + ".0") return &b;
  }
  return nullptr;
}

}  // namespace

std::vector<float> parse_bands(std::string_view text, std::string_view option) {
  std::vector<float> chosen;
  std::string_view rest = text;
  while (true) {
    const std::size_t comma = rest.find(',');
    std::string word(rest.substr(0, comma));
    for (char& c : word)
      if (c == 'M') c = 'm';
    const AmateurBand* band = find_band(word);
    // An empty word, as in "7,,14" or an empty text, is refused too, so a list that is returned
    // has at least one band.
    if (!band)
      throw UsageError("banda no válida: " + (word.empty() ? std::string(text) : word) + " (" + std::string(option) +
                       " LISTA, separada por comas: " + band_names() + ")");
    if (std::find(chosen.begin(), chosen.end(), band->mhz) == chosen.end()) chosen.push_back(band->mhz);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

}  // namespace soltraza::cli
