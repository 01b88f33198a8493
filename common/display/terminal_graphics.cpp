#include "common/display/terminal_graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "common/screen/font8x8.h"
#include "common/text/cp437.h"

namespace soltraza::display {

namespace {
using screen::Screen;

// The block elements by quarters: bit 0 upper left, 1 upper right, 2 lower
// left, 3 lower right.
constexpr std::array<char32_t, 16> quarter_blocks{U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                                  U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                                  U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// The pixels about a block of 8 x 8: rows y-1 to y+8, each the bytes left
// of, at and right of the block (bit 15 - dx is the pixel dx from the
// block's left edge, -8 <= dx < 16).
class Neighbourhood {
 public:
  Neighbourhood(const Screen& s, int byte_col, int y) {
    const auto memory = s.memory();
    auto byte_at = [&](int col, int row) -> std::uint32_t {
      if (col < 0 || col >= 80 || row < 0 || row >= screen::graphics_height) return 0;
      return memory[screen::pixel_row_offset(row) + static_cast<std::size_t>(col)];
    };
    for (int i = 0; i < 10; ++i) {
      const int row = y - 1 + i;
      rows_[static_cast<std::size_t>(i)] =
          (byte_at(byte_col - 1, row) << 16) | (byte_at(byte_col, row) << 8) | byte_at(byte_col + 1, row);
    }
  }
  bool at(int dx, int dy) const { return (rows_[static_cast<std::size_t>(dy + 1)] >> (15 - dx)) & 1; }
  std::uint8_t row(int dy) const { return static_cast<std::uint8_t>(rows_[static_cast<std::size_t>(dy + 1)] >> 8); }

 private:
  std::array<std::uint32_t, 10> rows_{};
};

// A way the pixels of a block may have been made: a shading's pattern at one
// of its phases, put down with OR (each lit pixel of the pattern lit,
// whatever was under it) or, the full block, with XOR (what was under it
// inverted).
struct Pattern {
  Shading shading;
  bool inverts;
  std::array<std::uint8_t, 8> rows;
};

std::uint8_t rotated(std::uint8_t row, int right) {
  right &= 7;
  return right == 0 ? row : static_cast<std::uint8_t>((row >> right) | (row << (8 - right)));
}

// The patterns at all their phases: the full block, two of the medium
// shade, four of the light one and 32 of the colons.
constexpr std::size_t most_patterns = 48;

// Every pattern of the shadings at every phase, each once, from the glyphs
// the map program prints for its tiles.
const std::vector<Pattern>& shading_patterns() {
  static const std::vector<Pattern> patterns = [] {
    std::vector<Pattern> all;
    struct Source {
      Shading shading;
      std::uint8_t glyph;
      bool inverts;
    };
    // The full block first: a part too small for the others is read only
    // as it (see read_part).
    constexpr Source sources[] = {{Shading::full, 219, true},
                                  {Shading::medium, 177, false},
                                  {Shading::light, 176, false},
                                  {Shading::sparse, ':', false}};
    for (const Source& source : sources) {
      const auto glyph = screen::glyph(source.glyph);
      for (int py = 0; py < 8; ++py)
        for (int px = 0; px < 8; ++px) {
          Pattern p{source.shading, source.inverts, {}};
          for (int dy = 0; dy < 8; ++dy)
            p.rows[static_cast<std::size_t>(dy)] = rotated(glyph[static_cast<std::size_t>((dy - py + 8) % 8)], px);
          const bool known = std::any_of(all.begin(), all.end(), [&](const Pattern& q) { return q.rows == p.rows; });
          if (!known) all.push_back(p);
        }
    }
    return all;
  }();
  static_assert(most_patterns >= 1 + 2 + 4 + 32, "the full block, two medium, four light and 32 colon phases");
  return patterns;
}

// How many pattern pixels a part of a block must hold lit to be read as the
// pattern, and what a split of the block into parts costs (a block holds the
// edges of tiles only where its pixels show them clearly).
constexpr int least_pattern_pixels = 4;
constexpr int split_cost = 3;
constexpr int miss_cost = 4;
constexpr int full_block_pixels = 48;
// A shaded block with this many pixels lit, half of them unexplained by
// its pattern, is mostly lines: which shading is under them is told better
// by the blocks about it.
constexpr int dense_pixels = 40;

// The columns of a part of a block: all, the first n, the last 8 - n.
constexpr std::uint8_t all_columns = 0xFF;
constexpr std::uint8_t first_columns(int n) { return static_cast<std::uint8_t>(0xFF00 >> n); }

// The lit pixels of a byte, from a table: not every amd64 processor counts
// bits itself, and the library's count called for each byte was most of
// what reading a block cost.
constexpr std::array<std::uint8_t, 256> byte_bits = [] {
  std::array<std::uint8_t, 256> bits{};
  for (int v = 1; v < 256; ++v)
    bits[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(bits[static_cast<std::size_t>(v / 2)] + (v & 1));
  return bits;
}();
constexpr int lit_pixels(std::uint8_t row) { return byte_bits[row]; }

// The patterns' counts are kept side by side, a lane for each pattern in
// groups of 16, so that a part is weighed against every pattern at once in
// loops of fixed length (which the compiler makes into vector operations on
// any processor); lanes past the patterns kept hold nothing and are never
// chosen. A count of a block's pixels fits a byte.
constexpr std::size_t lanes = 16;
constexpr std::size_t pattern_lanes = (most_patterns + lanes - 1) / lanes * lanes;
using Lanes = std::array<std::uint8_t, pattern_lanes>;

// The lit pixels of each byte of a lane, by halves and quarters: the same
// for every lane, so it needs no table.
inline std::uint8_t lit_in_byte(std::uint8_t v) {
  v = static_cast<std::uint8_t>(v - ((v >> 1) & 0x55));
  v = static_cast<std::uint8_t>((v & 0x33) + ((v >> 2) & 0x33));
  return static_cast<std::uint8_t>((v + (v >> 4)) & 0x0F);
}

// The rows of every pattern side by side: row y of pattern h in lane h of
// the y-th.
const std::array<Lanes, 8>& patterns_by_lanes() {
  static const std::array<Lanes, 8> by_lanes = [] {
    std::array<Lanes, 8> rows{};
    const auto& patterns = shading_patterns();
    for (std::size_t h = 0; h < patterns.size(); ++h)
      for (std::size_t y = 0; y < 8; ++y) rows[y][h] = patterns[h].rows[y];
    return rows;
  }();
  return by_lanes;
}

// What each pattern makes of a block's pixels, row by row, before any
// columns are chosen: its pixels lit in the block, its pixels unlit there,
// and its lit pixels with nothing lit beside, above or below them but the
// pattern's own (which goes on past the block by eights). Only the patterns
// a part of the block may be read as are kept: the full block (read where it
// inverts, always the first) and those with enough pixels lit in the whole
// block (a part holds no more of them).
class BlockBits {
 public:
  BlockBits(const std::uint8_t (&rows)[8], const BlockSurround& about) {
    std::copy(std::begin(rows), std::end(rows), rows_.begin());
    // Every pattern's bits at once, then those of the patterns kept taken
    // in order.
    std::array<Lanes, 8> hit, miss, apart;
    Lanes hits{};
    const auto& own = patterns_by_lanes();
    for (int y = 0; y < 8; ++y) {
      const auto row = static_cast<std::size_t>(y);
      const std::uint8_t lit = rows[y];
      const std::uint8_t above = y == 0 ? about.above : rows[y - 1];
      const std::uint8_t below = y == 7 ? about.below : rows[y + 1];
      const std::uint8_t left_lit = ((about.left >> (7 - y)) & 1) ? 0x80 : 0;
      const std::uint8_t right_lit = ((about.right >> (7 - y)) & 1) ? 0x01 : 0;
      const Lanes &pattern = own[row], &pattern_above = own[(row + 7) % 8], &pattern_below = own[(row + 1) % 8];
      for (std::size_t i = 0; i < pattern_lanes; ++i) {
        // The pixels lit about each pixel but the pattern's own (which goes
        // on past the block by eights).
        const auto others = static_cast<std::uint8_t>(lit & ~pattern[i]);
        const auto others_above = static_cast<std::uint8_t>(above & ~pattern_above[i]);
        const auto others_below = static_cast<std::uint8_t>(below & ~pattern_below[i]);
        const auto left_other = static_cast<std::uint8_t>((pattern[i] & 0x01) ? 0 : left_lit);
        const auto right_other = static_cast<std::uint8_t>((pattern[i] & 0x80) ? 0 : right_lit);
        const auto near = static_cast<std::uint8_t>((others << 1) | (others >> 1) | others_above | others_below |
                                                    left_other | right_other);
        hit[row][i] = static_cast<std::uint8_t>(pattern[i] & lit);
        miss[row][i] = static_cast<std::uint8_t>(pattern[i] & ~lit);
        apart[row][i] = static_cast<std::uint8_t>(pattern[i] & lit & ~near);
        hits[i] = static_cast<std::uint8_t>(hits[i] + lit_in_byte(hit[row][i]));
      }
    }
    const auto& patterns = shading_patterns();
    for (std::size_t h = 0; h < patterns.size(); ++h) {
      if (!patterns[h].inverts && hits[h] < least_pattern_pixels) continue;
      const std::size_t k = count_++;
      kept_[k] = static_cast<std::uint8_t>(h);
      sparse_[k] = patterns[h].shading == Shading::sparse ? 1 : 0;
      const auto shading = static_cast<std::size_t>(patterns[h].shading);
      if (ends_[shading] == 0) begins_[shading] = k;
      ends_[shading] = k + 1;
      for (std::size_t y = 0; y < 8; ++y) {
        hit_[y][k] = hit[y][h];
        miss_[y][k] = miss[y][h];
        apart_[y][k] = apart[y][h];
      }
    }
  }
  // The patterns kept, in the order of shading_patterns() (by shadings:
  // those of one shading one after the other).
  std::size_t patterns() const { return count_; }
  // The groups of lanes that hold them.
  std::size_t groups() const { return (count_ + lanes - 1) / lanes; }
  std::size_t begin(Shading shading) const { return begins_[static_cast<std::size_t>(shading)]; }
  std::size_t end(Shading shading) const { return ends_[static_cast<std::size_t>(shading)]; }
  std::size_t pattern(std::size_t k) const { return kept_[k]; }
  const Lanes& sparse() const { return sparse_; }
  std::uint8_t row(int y) const { return rows_[static_cast<std::size_t>(y)]; }
  const Lanes& hit(int y) const { return hit_[static_cast<std::size_t>(y)]; }
  const Lanes& miss(int y) const { return miss_[static_cast<std::size_t>(y)]; }
  const Lanes& apart(int y) const { return apart_[static_cast<std::size_t>(y)]; }

 private:
  std::size_t count_ = 0;
  std::array<std::uint8_t, 8> rows_{};
  std::array<std::uint8_t, most_patterns> kept_{};
  Lanes sparse_{};  // 1 for the colons' phases
  std::array<std::size_t, 5> begins_{}, ends_{};
  std::array<Lanes, 8> hit_{}, miss_{}, apart_{};
};

// The counts of a block's pixels by rows, summed from the top, for one set
// of columns: the lit ones, and for each pattern kept its lit and its unlit
// pixels that are lit in the block.
class BlockCounts {
 public:
  BlockCounts(const BlockBits& bits, std::uint8_t columns) : bits_(&bits), columns_(columns) {
    const std::size_t groups = bits.groups();
    // Only the lanes of the patterns kept are made (the rest of the room is
    // never read).
    std::fill_n(hit_[0].begin(), groups * lanes, 0);
    std::fill_n(miss_[0].begin(), groups * lanes, 0);
    std::fill_n(apart_[0].begin(), groups * lanes, 0);
    for (int y = 0; y < 8; ++y) {
      const auto y1 = static_cast<std::size_t>(y + 1);
      lit_[y1] = lit_[y1 - 1] + lit_pixels(static_cast<std::uint8_t>(bits.row(y) & columns));
      for (std::size_t g = 0; g < groups; ++g) {
        add_row(hit_[y1], hit_[y1 - 1], bits.hit(y), columns, g);
        add_row(miss_[y1], miss_[y1 - 1], bits.miss(y), columns, g);
        add_row(apart_[y1], apart_[y1 - 1], bits.apart(y), columns, g);
      }
    }
  }
  // The counts of the other columns of the block: the whole block's less
  // those of these (the pixels of the other columns are the rest).
  BlockCounts(const BlockCounts& whole, const BlockCounts& these)
      : bits_(these.bits_), columns_(static_cast<std::uint8_t>(~these.columns_)) {
    const std::size_t groups = bits_->groups();
    for (std::size_t y = 0; y <= 8; ++y) {
      lit_[y] = whole.lit_[y] - these.lit_[y];
      for (std::size_t g = 0; g < groups; ++g) {
        subtract(hit_[y], whole.hit_[y], these.hit_[y], g);
        subtract(miss_[y], whole.miss_[y], these.miss_[y], g);
        subtract(apart_[y], whole.apart_[y], these.apart_[y], g);
      }
    }
  }
  std::size_t patterns() const { return bits_->patterns(); }
  std::size_t groups() const { return bits_->groups(); }
  std::size_t pattern(std::size_t k) const { return bits_->pattern(k); }
  std::size_t begin(Shading shading) const { return bits_->begin(shading); }
  std::size_t end(Shading shading) const { return bits_->end(shading); }
  const Lanes& sparse() const { return bits_->sparse(); }
  std::uint8_t columns() const { return columns_; }
  int lit(int y0, int y1) const { return lit_[static_cast<std::size_t>(y1)] - lit_[static_cast<std::size_t>(y0)]; }
  int hit(std::size_t k, int y0, int y1) const { return sum(hit_, k, y0, y1); }
  int miss(std::size_t k, int y0, int y1) const { return sum(miss_, k, y0, y1); }
  // The sums to a row, a lane for each pattern kept.
  const Lanes& hits_to(int y) const { return hit_[static_cast<std::size_t>(y)]; }
  const Lanes& misses_to(int y) const { return miss_[static_cast<std::size_t>(y)]; }
  const Lanes& apart_to(int y) const { return apart_[static_cast<std::size_t>(y)]; }

 private:
  static void add_row(Lanes& to, const Lanes& from, const Lanes& bits, std::uint8_t columns, std::size_t group) {
    for (std::size_t i = group * lanes; i < group * lanes + lanes; ++i)
      to[i] = static_cast<std::uint8_t>(from[i] + lit_in_byte(static_cast<std::uint8_t>(bits[i] & columns)));
  }
  static void subtract(Lanes& to, const Lanes& whole, const Lanes& these, std::size_t group) {
    for (std::size_t i = group * lanes; i < group * lanes + lanes; ++i)
      to[i] = static_cast<std::uint8_t>(whole[i] - these[i]);
  }
  static int sum(const std::array<Lanes, 9>& sums, std::size_t k, int y0, int y1) {
    return sums[static_cast<std::size_t>(y1)][k] - sums[static_cast<std::size_t>(y0)][k];
  }
  const BlockBits* bits_;
  std::uint8_t columns_;
  std::array<int, 9> lit_{};
  // By rows, a lane for each pattern kept.
  std::array<Lanes, 9> hit_, miss_, apart_;
};

// The likeliest way a part of a block was made: a pattern (its index) or
// nothing (-1), and how many of its pixels that way leaves unexplained.
struct PartReading {
  int pattern = -1;
  int cost = 0;
};

// No pattern: more than any part's pixels.
constexpr std::uint8_t not_read = 0xFF;

// What reading a part as each shading pattern (not the full block) leaves
// unexplained, a lane for each pattern kept; not_read where the part is not
// that pattern. The pattern there (but where lines cross it), the lines
// over the whole block not much more than its pixels unless it is all
// there; the squares of colons, few, stand apart (but where lines cross
// them) among few lines, not in the strokes of a drawing. Every figure
// stays within a byte: a pattern is read only with a quarter of its pixels
// missing at most, so it costs at most twice a part's pixels.
void shading_costs(const BlockCounts& counts, int y0, int y1, int lit, bool whole_block, Lanes& costs) {
  const Lanes &hit0 = counts.hits_to(y0), &hit1 = counts.hits_to(y1);
  const Lanes &miss0 = counts.misses_to(y0), &miss1 = counts.misses_to(y1);
  const Lanes &apart0 = counts.apart_to(y0), &apart1 = counts.apart_to(y1);
  const Lanes& sparse = counts.sparse();
  const auto lit_here = static_cast<std::uint8_t>(lit);
  const std::size_t groups = counts.groups();
  for (std::size_t g = 0; g < groups; ++g)
    for (std::size_t i = g * lanes; i < g * lanes + lanes; ++i) {
      const auto hit = static_cast<std::uint8_t>(hit1[i] - hit0[i]);
      const auto miss = static_cast<std::uint8_t>(miss1[i] - miss0[i]);
      const auto apart = static_cast<std::uint8_t>(apart1[i] - apart0[i]);
      const auto extra = static_cast<std::uint8_t>(lit_here - hit);
      // Each test made for every lane alike (no branches): & and |, not &&.
      const auto quarter = static_cast<std::uint8_t>(hit >> 2);
      const auto twice_apart = static_cast<std::uint8_t>(apart * 2);
      const auto twice_hit = static_cast<std::uint8_t>(hit * 2);
      const bool enough = (hit >= least_pattern_pixels) & (miss <= quarter);
      const bool colons_apart = (sparse[i] == 0) | ((twice_apart >= hit) & (extra <= hit));
      const bool all_there = whole_block & (miss == 0) & (hit >= 2 * least_pattern_pixels);
      const bool few_lines = (extra <= twice_hit) | all_there;
      const auto cost = static_cast<std::uint8_t>(extra + miss_cost * miss);
      costs[i] = (enough & colons_apart & few_lines) ? cost : not_read;
    }
}

PartReading read_part(const BlockCounts& counts, int y0, int y1, bool full_possible) {
  const int lit = counts.lit(y0, y1);
  const int area = lit_pixels(counts.columns()) * (y1 - y0);
  PartReading best{-1, lit};  // nothing: every lit pixel a line
  if (lit == 0) return best;
  // A line crosses every phase of the light shade: one of them all there is
  // no full block with lines inverted in it, but dense lines over that
  // shade.
  auto dense_shade_whole = [&] {
    for (std::size_t k = counts.begin(Shading::light); k < counts.end(Shading::light); ++k)
      if (counts.miss(k, y0, y1) == 0 && counts.hit(k, y0, y1) >= least_pattern_pixels) return true;
    return false;
  };
  // The full block (the first pattern kept): the pixels off are the lines it
  // inverted, a few of the part.
  const int full_miss = counts.miss(0, y0, y1);
  if (full_possible && area >= 8 && full_miss * 4 <= area && !(full_miss >= 4 && dense_shade_whole())) {
    const int cost = full_miss + miss_cost * (lit - counts.hit(0, y0, y1));
    if (cost < best.cost) best = {static_cast<int>(counts.pattern(0)), cost};
  }
  // A solid part holds every pattern: it is none of them; a part of a block
  // split by the edge of a tile is two pixels wide or high at least (a line
  // along a block's edge is no shading). Only the full block is left then.
  const bool pattern_possible = lit * 8 < area * 7 && area >= 16;
  if (!pattern_possible) return best;
  Lanes costs;
  shading_costs(counts, y0, y1, lit, area == 64, costs);
  costs[0] = not_read;  // the full block's lane, weighed above
  // The first of the cheapest, as when read one after another.
  std::uint8_t cheapest = not_read;
  const std::size_t groups = counts.groups();
  for (std::size_t g = 0; g < groups; ++g)
    for (std::size_t i = g * lanes; i < g * lanes + lanes; ++i) cheapest = std::min(cheapest, costs[i]);
  if (cheapest >= best.cost) return best;
  std::size_t k = 1;
  while (costs[k] != cheapest) ++k;
  return {static_cast<int>(counts.pattern(k)), cheapest};
}

// What a pattern leaves of a part's pixels: the lines over it (and, for the
// full block, the lines it inverted).
std::uint8_t unexplained(const Pattern& p, std::uint8_t row, std::size_t y) {
  const std::uint8_t pattern = p.rows[y];
  return p.inverts ? static_cast<std::uint8_t>(pattern ^ row) : static_cast<std::uint8_t>(row & ~pattern);
}

// The pixels of a block's rows moved by one (rows top to bottom, most
// significant bit leftmost; nothing comes in from past the block): at each
// pixel, whether the one left of it, right of it, above or below it is lit.
struct Shifted {
  explicit Shifted(const std::uint8_t (&rows)[8]) {
    for (int y = 0; y < 8; ++y) {
      const auto r = static_cast<std::size_t>(y);
      left[r] = static_cast<std::uint8_t>(rows[y] >> 1);
      right[r] = static_cast<std::uint8_t>(rows[y] << 1);
    }
  }
  std::uint8_t left[8]{}, right[8]{};
};
// A row of the block, or nothing past it.
std::uint8_t row_or_none(const std::uint8_t (&rows)[8], int y) { return y < 0 || y > 7 ? 0 : rows[y]; }

// The edges of neighbouring tiles, too thin to be read as their patterns (a
// row or a column of one at the block's edge, or where two tiles meet), are
// no lines: in a shaded block, the groups of one or two pixels left over
// are left out (a line that crosses the block leaves more). A pixel's group
// holds three pixels or more where it has two lit neighbours, or a lit
// neighbour that has two.
void drop_slivers(std::uint8_t (&rest)[8]) {
  const Shifted side(rest);
  // The pixels with two lit neighbours or more, counted in bits (one seen,
  // two seen) for a row at a time.
  std::uint8_t two_near[8];
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t near[8] = {side.left[y],
                                  side.right[y],
                                  row_or_none(side.left, y - 1),
                                  row_or_none(rest, y - 1),
                                  row_or_none(side.right, y - 1),
                                  row_or_none(side.left, y + 1),
                                  row_or_none(rest, y + 1),
                                  row_or_none(side.right, y + 1)};
    std::uint8_t one = 0, two = 0;
    for (const std::uint8_t n : near) {
      two = static_cast<std::uint8_t>(two | (one & n));
      one = static_cast<std::uint8_t>(one | n);
    }
    two_near[y] = static_cast<std::uint8_t>(two & rest[y]);
  }
  const Shifted two_side(two_near);
  std::uint8_t keep[8];
  for (int y = 0; y < 8; ++y) {
    std::uint8_t beside_two = 0;
    for (int dy = -1; dy <= 1; ++dy)
      beside_two = static_cast<std::uint8_t>(beside_two | row_or_none(two_near, y + dy) |
                                             row_or_none(two_side.left, y + dy) | row_or_none(two_side.right, y + dy));
    keep[y] = static_cast<std::uint8_t>(rest[y] & (two_near[y] | beside_two));
  }
  std::copy(std::begin(keep), std::end(keep), std::begin(rest));
}

// A line over a pattern loses the pixels where it crosses the pattern's
// own: a lit pixel between two pixels of the lines (on either side of it in
// a row, a column or a diagonal) is given back to them, and where the
// pattern's pixels stand apart (all but the checkerboard) so is any lit
// pixel beside one of the lines.
void join_lines(const std::uint8_t (&rows)[8], std::uint8_t (&rest)[8], bool pattern_apart) {
  const Shifted side(rest);
  std::uint8_t joined[8];
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t above = row_or_none(rest, y - 1), below = row_or_none(rest, y + 1);
    const unsigned between = (side.left[y] & side.right[y]) | (above & below) |
                             (row_or_none(side.left, y - 1) & row_or_none(side.right, y + 1)) |
                             (row_or_none(side.left, y + 1) & row_or_none(side.right, y - 1));
    unsigned beside = 0;
    for (int dy = -1; dy <= 1; ++dy)
      beside |= row_or_none(rest, y + dy) | row_or_none(side.left, y + dy) | row_or_none(side.right, y + dy);
    const unsigned given_back = rows[y] & ~rest[y] & (between | (pattern_apart ? beside : 0u));
    joined[y] = static_cast<std::uint8_t>(rest[y] | given_back);
  }
  std::copy(std::begin(joined), std::end(joined), std::begin(rest));
}

// Whether the lit pixels of a line in the block have a gap along the
// line's length: a dashed line, not a solid one.
bool dashed(const std::uint8_t (&rows)[8], bool& shallow) {
  unsigned across = 0;  // columns holding a lit pixel, leftmost in bit 7
  unsigned down = 0;    // rows holding one, the top in bit 7
  for (int y = 0; y < 8; ++y) {
    across |= rows[y];
    if (rows[y]) down |= 0x80u >> y;
  }
  if (across == 0) return false;
  auto extent = [](unsigned bits) {
    return 8 - std::countl_zero(static_cast<std::uint8_t>(bits)) - std::countr_zero(bits);
  };
  auto has_gap = [&](unsigned bits) {
    const unsigned trimmed = bits >> std::countr_zero(bits);
    return (trimmed & (trimmed + 1)) != 0;  // not one run of ones
  };
  shallow = extent(across) >= extent(down);
  if (!has_gap(shallow ? across : down)) return false;
  // The dashes are two pixels or more along the line (not the single
  // pixels of a shading cut by the edge of its tile).
  for (int y = 0; y < 8; ++y) {
    if (shallow && (rows[y] & (rows[y] >> 1))) return true;
    if (!shallow && y < 7 && (rows[y] & rows[y + 1])) return true;
  }
  return false;
}

// Whether the lit pixels of the block are the short end of a dash of a
// level line (pixels on and off by eights): a run of fewer than four
// columns, in at most two rows, that the line carries on from on one side
// only. Shown blank, the dashes fall on whole cells.
bool dash_end(const Neighbourhood& n) {
  unsigned across = 0;
  int rows = 0, lit = 0;
  for (int y = 0; y < 8; ++y) {
    across |= n.row(y);
    rows += n.row(y) != 0;
    lit += lit_pixels(n.row(y));
  }
  if (lit < 2 || rows > 2) return false;
  const int columns = lit_pixels(static_cast<std::uint8_t>(across));
  const int first = std::countl_zero(static_cast<std::uint8_t>(across));
  const int last = 7 - std::countr_zero(across);
  if (columns >= 4 || last - first + 1 != columns) return false;
  // An end is free when nothing lit is beside it, above or below it.
  auto free_end = [&](int beside) {
    for (int y = -1; y <= 8; ++y)
      if (n.at(beside, y)) return false;
    for (int x = first; x <= last; ++x)
      if (n.at(x, -1) || n.at(x, 8)) return false;
    return true;
  };
  return free_end(first - 1) != free_end(last + 1);
}

// The braille dots of a dashed line thinned, so it reads as dots beside a
// solid line: a shallow line keeps one dot column, a steep one every other
// dot row.
char32_t thinned(char32_t braille, bool shallow) {
  unsigned dots = static_cast<unsigned>(braille - 0x2800);
  if (shallow) {
    constexpr unsigned left = 0x01 | 0x02 | 0x04 | 0x40;
    dots = (dots & left) ? (dots & left) : dots;
  } else {
    constexpr unsigned even_rows = 0x01 | 0x08 | 0x04 | 0x20;
    dots = (dots & even_rows) ? (dots & even_rows) : dots;
  }
  return static_cast<char32_t>(0x2800 + dots);
}

// The character of a shading where the terminal shows it by characters.
char32_t shading_char(Shading shading, CellSymbols symbols) {
  switch (shading) {
    case Shading::sparse: return symbols == CellSymbols::braille ? U'\u2806' : U'\u00B7';
    case Shading::light: return U'░';
    case Shading::medium: return U'▒';
    case Shading::full: return U'█';
    case Shading::none: break;
  }
  return U' ';
}

// The pixel rows a printed character leaves in a block: the glyph, or at 40
// columns the left or right half of the glyph drawn twice as wide.
void glyph_pixels(std::uint8_t ch, bool wide, bool right_half, std::uint8_t (&out)[8]) {
  const int cell_width = wide ? 16 : 8;
  const int first_dx = right_half ? 8 : 0;
  for (int dy = 0; dy < 8; ++dy)
    out[dy] = screen::glyph_byte(screen::glyph(ch)[static_cast<std::size_t>(dy)], first_dx, cell_width);
}

// Blanks and the characters rules and frames are printed with (- _ = | +,
// the shades, box drawings and blocks of code page 437): what a drawing
// over them adds is worth more than the character, unlike a letter's or a
// digit's, which must stay readable where a frame line crosses it.
bool rule_or_blank(std::uint8_t ch) {
  return ch == ' ' || ch == 0xFF || ch == '-' || ch == '_' || ch == '=' || ch == '|' || ch == '+' ||
         (ch >= 0xB0 && ch <= 0xDF);
}

// How the cell of a printed character stands now: as printed, inverted by a
// drawing over it (its pixels the glyph's, each the other way), or a rule
// or blank drawn over in part (a curve through the chart's printed rules),
// which shows its pixels like any other drawing.
enum class PrintedCell { as_printed, inverted, drawn_over };
PrintedCell printed_cell(const Neighbourhood& n, std::uint8_t ch, bool wide, bool right_half) {
  std::uint8_t glyph[8];
  glyph_pixels(ch, wide, right_half, glyph);
  bool same = true, opposite = true;
  for (int dy = 0; dy < 8; ++dy) {
    same = same && n.row(dy) == glyph[dy];
    opposite = opposite && n.row(dy) == static_cast<std::uint8_t>(~glyph[dy]);
  }
  if (opposite) return PrintedCell::inverted;
  return same || !rule_or_blank(ch) ? PrintedCell::as_printed : PrintedCell::drawn_over;
}

// The letters, digits and signs of written words, in code page 437: a
// picture's text is read in these.
bool letter_or_digit(std::uint8_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         (ch >= 0x80 && ch <= 0x9A) || (ch >= 0xA0 && ch <= 0xA5);
}
bool word_sign(std::uint8_t ch) {
  constexpr std::string_view signs = "!\"#%'()*+,-./:;<=>?[]_";
  return signs.find(static_cast<char>(ch)) != std::string_view::npos || ch == 0xA8 || ch == 0xAD || ch == 0xA6 ||
         ch == 0xA7;
}

std::uint64_t key_of(const std::uint8_t (&rows)[8]) {
  std::uint64_t key = 0;
  for (const std::uint8_t r : rows) key = (key << 8) | r;
  return key;
}

// A pixel row of 8 as the edge of a shading: a row of one of its patterns.
Shading row_shading(std::uint8_t row) {
  if (row == 0) return Shading::none;
  for (const Pattern& p : shading_patterns())
    for (const std::uint8_t r : p.rows)
      if (r == row) return p.shading;
  return Shading::none;
}
}  // namespace

BlockReading read_block(const std::uint8_t (&rows)[8], bool full_possible, const BlockSurround& about) {
  if (std::all_of(std::begin(rows), std::end(rows), [](std::uint8_t r) { return r == 0; })) {
    BlockReading nothing;
    nothing.clean = true;  // nothing left unexplained
    return nothing;
  }
  const auto& patterns = shading_patterns();
  // The block whole, or split by a column or a row or both into parts each
  // made one way: the reading that leaves the fewest pixels unexplained.
  struct Part {
    std::uint8_t columns;
    int y0, y1;
    PartReading reading;
  };
  std::array<Part, 4> best_parts{};
  int best_count = 1;
  const BlockBits bits(rows, about);
  const BlockCounts whole(bits, all_columns);
  // The light shade all there (in a block not solid): no full block in any
  // part (see read_part).
  const bool solid = whole.lit(0, 8) >= 52;
  for (std::size_t k = whole.begin(Shading::light); k < whole.end(Shading::light) && full_possible && !solid; ++k)
    if (whole.miss(k, 0, 8) == 0 && whole.hit(k, 0, 8) >= least_pattern_pixels) full_possible = false;
  best_parts[0] = {all_columns, 0, 8, read_part(whole, 0, 8, full_possible)};
  int best_cost = best_parts[0].reading.cost;
  if (best_cost > 0) {
    // Of two ways as good, the one whose patterns cover more: a tile's edge
    // is where its pattern ends.
    auto covered = [](const Part* first, int count) {
      int area = 0;
      for (int i = 0; i < count; ++i)
        if (first[i].reading.pattern >= 0) area += lit_pixels(first[i].columns) * (first[i].y1 - first[i].y0);
      return area;
    };
    // A way is read part after part only while it may still be as good as
    // the best so far (no part costs less than nothing).
    struct Piece {
      const BlockCounts* counts;
      int y0, y1;
    };
    auto consider = [&](std::initializer_list<Piece> pieces, int splits) {
      int cost = split_cost * splits;
      if (cost > best_cost) return;
      std::array<Part, 4> parts{};
      int count = 0;
      for (const Piece& piece : pieces) {
        Part& p = parts[static_cast<std::size_t>(count++)];
        p = {piece.counts->columns(), piece.y0, piece.y1, read_part(*piece.counts, piece.y0, piece.y1, full_possible)};
        cost += p.reading.cost;
        if (cost > best_cost) return;
      }
      if (cost == best_cost && covered(parts.data(), count) <= covered(best_parts.data(), best_count)) return;
      best_cost = cost;
      best_count = count;
      best_parts = parts;
    };
    for (int by = 1; by < 8; ++by) consider({{&whole, 0, by}, {&whole, by, 8}}, 1);
    for (int n = 1; n < 8 && split_cost <= best_cost; ++n) {
      const BlockCounts left(bits, first_columns(n));
      const BlockCounts right(whole, left);
      consider({{&left, 0, 8}, {&right, 0, 8}}, 1);
      for (int by = 1; by < 8; ++by) consider({{&left, 0, by}, {&right, 0, by}, {&left, by, 8}, {&right, by, 8}}, 2);
    }
  }
  // The shading of most of the pixels; each part shows the lines over its
  // own pattern.
  std::array<int, 5> area{};
  BlockReading reading;
  for (int i = 0; i < best_count; ++i) {
    const Part& p = best_parts[static_cast<std::size_t>(i)];
    const Pattern* pattern = p.reading.pattern < 0 ? nullptr : &patterns[static_cast<std::size_t>(p.reading.pattern)];
    area[static_cast<std::size_t>(pattern ? pattern->shading : Shading::none)] += lit_pixels(p.columns) * (p.y1 - p.y0);
    for (int y = p.y0; y < p.y1; ++y) {
      const std::uint8_t left = pattern ? unexplained(*pattern, rows[y], static_cast<std::size_t>(y)) : rows[y];
      reading.rest[y] = static_cast<std::uint8_t>(reading.rest[y] | (left & p.columns));
    }
  }
  for (std::size_t s = 1; s < area.size(); ++s)
    if (area[s] > 0 && area[s] >= area[static_cast<std::size_t>(reading.shading)])
      reading.shading = static_cast<Shading>(s);
  int lit = 0;
  for (const std::uint8_t r : rows) lit += lit_pixels(r);
  // The full block fills most of a block it is read in: three quarters of
  // its pixels lit (the rest a tile's edge or lines it inverted).
  if (reading.shading == Shading::full && lit < full_block_pixels) return read_block(rows, false, about);
  reading.dense = reading.shading != Shading::none && lit >= dense_pixels && best_cost >= dense_pixels / 2;
  int unexplained_pixels = 0;
  for (int i = 0; i < best_count; ++i) unexplained_pixels += best_parts[static_cast<std::size_t>(i)].reading.cost;
  reading.clean = unexplained_pixels == 0;
  if (reading.shading != Shading::none) {
    join_lines(rows, reading.rest, reading.shading != Shading::medium);
    drop_slivers(reading.rest);
  }
  return reading;
}

namespace {
// Whether the pixels about a block are those of a full block about it: a
// full block's tile is wider and higher than a block, so lit pixels go on
// past the block above or below it and left or right of it, or up to text
// printed beside it (where lines are dense over another shading, the
// pattern shows between them there).
bool full_about(const Neighbourhood& n, bool text_beside = false) {
  auto lit_row = [&](int dy) {
    int lit = 0;
    for (int dx = 0; dx < 8; ++dx) lit += n.at(dx, dy);
    return lit;
  };
  auto lit_column = [&](int dx) {
    int lit = 0;
    for (int dy = 0; dy < 8; ++dy) lit += n.at(dx, dy);
    return lit;
  };
  constexpr int most = 5;
  return (lit_row(-1) >= most || lit_row(8) >= most) &&
         (text_beside || lit_column(-1) >= most || lit_column(8) >= most);
}
// The pixels just about a block.
BlockSurround surround_of(const Neighbourhood& n) {
  BlockSurround about;
  about.above = n.row(-1);
  about.below = n.row(8);
  for (int dy = 0; dy < 8; ++dy) {
    if (n.at(-1, dy)) about.left = static_cast<std::uint8_t>(about.left | (0x80 >> dy));
    if (n.at(8, dy)) about.right = static_cast<std::uint8_t>(about.right | (0x80 >> dy));
  }
  return about;
}

}  // namespace

BlockReading read_block(const Screen& s, int x, int y) {
  const Neighbourhood n(s, x / 8, y);
  std::uint8_t rows[8];
  for (int dy = 0; dy < 8; ++dy) rows[dy] = n.row(dy);
  return read_block(rows, full_about(n), surround_of(n));
}

std::size_t BlockReadings::KeyHash::operator()(const Key& k) const {
  // The mixing of a 64-bit hash: every bit of both words reaches every bit.
  std::uint64_t h = k.rows * 0x9E3779B97F4A7C15ull ^ (k.about + 0x632BE59BD9B4E019ull);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

const BlockReading& BlockReadings::read(const std::uint8_t (&rows)[8], bool full_possible, const BlockSurround& about) {
  // Kept within bounds: a screen holds 2000 blocks.
  constexpr std::size_t most_kept = 1 << 14;
  Key key{0, 0};
  for (const std::uint8_t r : rows) key.rows = (key.rows << 8) | r;
  key.about = (static_cast<std::uint64_t>(about.above) << 32) | (static_cast<std::uint64_t>(about.below) << 24) |
              (static_cast<std::uint64_t>(about.left) << 16) | (static_cast<std::uint64_t>(about.right) << 8) |
              (full_possible ? 1u : 0u);
  if (const auto found = known_.find(key); found != known_.end()) return found->second;
  if (known_.size() >= most_kept) known_.clear();
  return known_.emplace(key, read_block(rows, full_possible, about)).first->second;
}

std::uint8_t word_glyph(const std::uint8_t (&rows)[8]) {
  static const std::unordered_map<std::uint64_t, std::uint8_t> glyphs = [] {
    std::unordered_map<std::uint64_t, std::uint8_t> map;
    for (const bool letters : {true, false})
      for (int ch = 1; ch < 256; ++ch) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (letters ? !letter_or_digit(c) : !word_sign(c)) continue;
        std::uint8_t g[8];
        glyph_pixels(c, false, false, g);
        map.emplace(key_of(g), c);  // the first of two alike stays
      }
    return map;
  }();
  const auto found = glyphs.find(key_of(rows));
  return found == glyphs.end() ? 0 : found->second;
}

char32_t graphics_cell_char(const std::uint8_t (&pixel_rows)[8], CellSymbols symbols) {
  if (symbols == CellSymbols::pc_blocks) {
    const bool upper = pixel_rows[0] | pixel_rows[1] | pixel_rows[2] | pixel_rows[3];
    const bool lower = pixel_rows[4] | pixel_rows[5] | pixel_rows[6] | pixel_rows[7];
    return upper ? (lower ? U'█' : U'▀') : (lower ? U'▄' : U' ');
  }
  // Block elements when each quarter is all on or all off.
  int quarters = 0;
  bool blocks = true;
  for (int q = 0; q < 4 && blocks; ++q) {
    const std::uint8_t mask = (q % 2 == 0) ? 0xF0 : 0x0F;
    const int first_row = (q / 2) * 4;
    int lit = 0;
    for (int dy = first_row; dy < first_row + 4; ++dy)
      lit += (pixel_rows[dy] & mask) == mask ? 2 : (pixel_rows[dy] & mask) ? 1 : 0;
    if (lit == 8)
      quarters |= 1 << q;
    else if (lit != 0)
      blocks = false;
  }
  if (blocks) return quarter_blocks[static_cast<std::size_t>(quarters)];
  // Braille: a dot for each block of 4 x 2 pixels with a lit pixel.
  static constexpr std::array<std::array<std::uint8_t, 4>, 2> dot_bits{
      {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
  unsigned dots = 0;
  for (int dot_row = 0; dot_row < 4; ++dot_row) {
    const unsigned two_rows = pixel_rows[dot_row * 2] | pixel_rows[dot_row * 2 + 1];
    if (two_rows & 0xF0) dots |= dot_bits[0][static_cast<std::size_t>(dot_row)];
    if (two_rows & 0x0F) dots |= dot_bits[1][static_cast<std::size_t>(dot_row)];
  }
  return static_cast<char32_t>(0x2800 + dots);
}

namespace {
// Whether text is printed in the cell left or right of a character cell
// (0-based row and col) of 80 columns.
bool printed_beside(const Screen& s, int row, int col) {
  if (s.columns() != 80) return false;
  return (col > 0 && s.graphics_char_at(row + 1, col) != 0) || (col < 79 && s.graphics_char_at(row + 1, col + 2) != 0);
}

// The cell of the pixels left over by a reading (the shading's look given).
TerminalCell drawn_cell(const Neighbourhood& n, const BlockReading& reading, CellLook look, GraphicsStyle style) {
  look.shading = reading.shading;
  // The full shading, where characters show it, is reversed.
  look.reverse = reading.shading == Shading::full;
  bool empty = true;
  for (const auto r : reading.rest) empty = empty && r == 0;
  if (empty) {
    look.reverse = false;
    return {style.coloured_shadings ? U' ' : shading_char(reading.shading, style.symbols), look};
  }
  if (reading.shading == Shading::none && dash_end(n)) return {U' ', look};
  bool shallow = true;
  const bool dashed_line = reading.shading == Shading::none && dashed(reading.rest, shallow);
  char32_t ch = graphics_cell_char(reading.rest, style.symbols);
  if (dashed_line) {
    if (style.symbols == CellSymbols::pc_blocks)
      ch = U'\u2219';
    else if (ch >= 0x2800 && ch <= 0x28FF)
      ch = thinned(ch, shallow);
  }
  return {ch, look};
}

// The cell of the 8 x 8 pixels of a character cell (0-based row and col):
// as read, and as a drawing without shading; and what else the screen's
// other cells need of it.
CellReadings block_cell(const Screen& s, GraphicsStyle style, int row, int col, BlockReadings& blocks) {
  CellReadings out;
  const int colour = s.display_colour();
  const bool wide = s.columns() == 40;
  CellLook look;
  look.foreground = static_cast<std::uint8_t>(colour);
  // Colour 0 hides the drawing.
  if (colour == 0) {
    out.read = out.drawn = {U' ', look};
    return out;
  }
  // A cell where text was printed shows its character in its first
  // terminal cell: as printed, or reversed where the drawing inverted it.
  // Where a drawing went over part of it, its pixels are shown like any
  // other drawing's.
  const Neighbourhood n(s, col, row * 8);
  const int text_col = wide ? col / 2 + 1 : col + 1;
  const bool right_half = wide && col % 2 == 1;
  if (const std::uint8_t ch = s.graphics_char_at(row + 1, text_col); ch != 0) {
    const PrintedCell printed = printed_cell(n, ch, wide, right_half);
    if (printed != PrintedCell::drawn_over) {
      look.reverse = printed == PrintedCell::inverted;
      out.read = out.drawn = {right_half ? U' ' : text::cp437_to_unicode(ch), look};
      out.printed = true;
      return out;
    }
  }
  std::uint8_t pixels[8];
  for (int dy = 0; dy < 8; ++dy) pixels[dy] = n.row(dy);
  out.glyph = word_glyph(pixels);
  BlockReading plain;
  std::copy(std::begin(pixels), std::end(pixels), std::begin(plain.rest));
  out.drawn = drawn_cell(n, plain, look, style);
  // As a full block with lines inverted in it, for a cell amid full blocks.
  BlockReading inverted;
  inverted.shading = Shading::full;
  for (int dy = 0; dy < 8; ++dy) inverted.rest[dy] = static_cast<std::uint8_t>(~pixels[dy]);
  out.inverted = drawn_cell(n, inverted, look, style);
  for (const std::uint8_t r : pixels) out.lit += lit_pixels(r);
  // A letter or a digit drawn is no shading (its strokes may hold the
  // squares of colons).
  if (out.glyph != 0 && letter_or_digit(out.glyph)) {
    out.read = out.drawn;
    return out;
  }
  const BlockReading& reading = blocks.read(pixels, full_about(n, printed_beside(s, row, col)), surround_of(n));
  out.read = drawn_cell(n, reading, look, style);
  out.dense = reading.dense;
  out.clean = reading.shading != Shading::none && reading.clean;
  return out;
}

// The character columns of a row of cells whose pixels, or the pixel rows
// just above and below them, differ in the two video memories: a cell's
// reading is made from its pixels and one pixel about it (as far as the
// dashes are read), so it is made again where its column or one beside it
// changed. Each pixel row is compared once for the whole row of cells.
std::array<bool, 80> changed_columns(std::span<const std::uint8_t, screen::video_memory_bytes> a,
                                     const std::array<std::uint8_t, screen::video_memory_bytes>& b, int row) {
  std::array<bool, 80> changed{};
  for (int y = std::max(row * 8 - 1, 0); y <= std::min(row * 8 + 8, screen::graphics_height - 1); ++y) {
    const auto at = screen::pixel_row_offset(y);
    for (std::size_t c = 0; c < changed.size(); ++c) changed[c] |= a[at + c] != b[at + c];
  }
  return changed;
}
bool changed_about(const std::array<bool, 80>& changed, int col) {
  const auto c = static_cast<std::size_t>(col);
  return changed[c] || (col > 0 && changed[c - 1]) || (col < 79 && changed[c + 1]);
}

bool text_cell(const TerminalCell& cell) {
  return cell.ch != U' ' && cell.look.shading == Shading::none && !(cell.ch >= 0x2580 && cell.ch <= 0x259F) &&
         !(cell.ch >= 0x2800 && cell.ch <= 0x28FF) && cell.ch != U'\u00B7' && cell.ch != U'\u2219';
}

// The words drawn into a picture in the font on the character grid: runs of
// cells whose pixels are glyphs, of two or more with a letter or a digit
// among them (a lone glyph may be a drawing's chance), and the lone ones a
// blank apart from such a word ("HORA A HORA", "MUF - FOT").
void show_drawn_words(const Screen& s, const std::vector<CellReadings>& readings, std::vector<TerminalCell>& cells) {
  CellLook look;
  look.foreground = static_cast<std::uint8_t>(s.display_colour());
  for (int row = 0; row < screen::rows; ++row) {
    auto at = [&](int c) { return static_cast<std::size_t>(row * 80 + c); };
    auto drawn = [&](std::size_t i) { return readings[i].glyph; };
    struct Run {
      int first, end;
      bool word;
    };
    std::vector<Run> runs;
    for (int col = 0; col < 80;) {
      if (drawn(at(col)) == 0) {
        ++col;
        continue;
      }
      int end = col;
      bool letters = false;
      for (; end < 80 && drawn(at(end)) != 0; ++end) letters = letters || letter_or_digit(drawn(at(end)));
      runs.push_back({col, end, end - col >= 2 && letters});
      col = end;
    }
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].word || runs[i].end - runs[i].first != 1) continue;
        const bool after_word = i > 0 && runs[i - 1].word && runs[i - 1].end + 1 == runs[i].first;
        const bool before_word = i + 1 < runs.size() && runs[i + 1].word && runs[i].end + 1 == runs[i + 1].first;
        if (after_word || before_word) runs[i].word = grew = true;
      }
    }
    for (const Run& run : runs)
      if (run.word)
        for (int c = run.first; c < run.end; ++c) cells[at(c)] = {text::cp437_to_unicode(drawn(at(c))), look};
  }
}

// A shading is read only where the screen is tiled with it: a screen that
// holds many cells of its pattern alone (nothing over it), or a cell with
// two such cells about it (tiles are three cells wide, side by side), or
// such a cell beside text printed over the tile (a legend's label);
// elsewhere lines that happen to hold a pattern's pixels are lines.
void keep_supported_shadings(const std::vector<CellReadings>& readings, std::vector<TerminalCell>& shown) {
  constexpr int rows_about = 3, columns_about = 8, least_near = 2, tiled_screen = 12;
  std::array<int, 5> clean{};
  for (const auto& r : readings)
    if (r.clean) ++clean[static_cast<std::size_t>(r.read.look.shading)];
  for (int row = 0; row < screen::rows; ++row)
    for (int col = 0; col < 80; ++col) {
      const auto at = static_cast<std::size_t>(row * 80 + col);
      const Shading shading = readings[at].read.look.shading;
      if (shading == Shading::none || clean[static_cast<std::size_t>(shading)] >= tiled_screen) continue;
      int near = 0;
      for (int r = std::max(0, row - rows_about); r <= std::min(screen::rows - 1, row + rows_about); ++r)
        for (int c = std::max(0, col - columns_about); c <= std::min(79, col + columns_about); ++c) {
          const auto& other = readings[static_cast<std::size_t>(r * 80 + c)];
          near += (r != row || c != col) && other.clean && other.read.look.shading == shading;
        }
      const bool labelled =
          readings[at].clean && ((col > 0 && readings[at - 1].printed) || (col < 79 && readings[at + 1].printed));
      if (near < least_near && !labelled) shown[at] = readings[at].drawn;
    }
}

// Where lines are dense over a shading (coasts crowded near the poles), the
// shading is the one most of the cells about it show.
void shade_dense_cells(const std::vector<CellReadings>& readings, std::vector<TerminalCell>& shown) {
  for (int row = 0; row < screen::rows; ++row)
    for (int col = 0; col < 80; ++col) {
      const auto at = static_cast<std::size_t>(row * 80 + col);
      if (!readings[at].dense || shown[at].look.shading == Shading::none) continue;
      std::array<int, 5> votes{};
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int r = row + dr, c = col + dc;
          if ((dr == 0 && dc == 0) || r < 0 || r >= screen::rows || c < 0 || c >= 80) continue;
          const auto near = static_cast<std::size_t>(r * 80 + c);
          if (readings[near].dense) continue;
          ++votes[static_cast<std::size_t>(shown[near].look.shading)];
        }
      const auto most = std::max_element(votes.begin() + 1, votes.end());
      if (*most > 0) shown[at].look.shading = static_cast<Shading>(most - votes.begin());
    }
}

// A cell amid full blocks (most of the cells about it), its pixels lit
// but where lines cross it densely, is a full block with those lines
// inverted in it.
void fill_amid_full_blocks(const std::vector<CellReadings>& readings, std::vector<TerminalCell>& shown) {
  constexpr int least_lit = 24, most_about = 5;
  std::vector<TerminalCell> before = shown;
  for (int row = 0; row < screen::rows; ++row)
    for (int col = 0; col < 80; ++col) {
      const auto at = static_cast<std::size_t>(row * 80 + col);
      if (before[at].look.shading != Shading::none || readings[at].printed || readings[at].lit < least_lit) continue;
      int full = 0;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int r = row + dr, c = col + dc;
          if ((dr == 0 && dc == 0) || r < 0 || r >= screen::rows || c < 0 || c >= 80) continue;
          full += before[static_cast<std::size_t>(r * 80 + c)].look.shading == Shading::full;
        }
      if (full >= most_about) shown[at] = readings[at].inverted;
    }
}

// Text over a shading (the labels of a legend printed over their tiles)
// has the shading's colours: a run of text whose cells have the pixel rows
// just above and below them in the rows of one shading's pattern (half of
// its cells at least, none of another shading).
void shade_text_on_shadings(const Screen& s, std::vector<TerminalCell>& cells) {
  const auto memory = s.memory();
  auto edge = [&](int y, int col) -> std::optional<Shading> {
    if (y < 0 || y >= screen::graphics_height) return std::nullopt;
    return row_shading(memory[screen::pixel_row_offset(y) + static_cast<std::size_t>(col)]);
  };
  for (int row = 0; row < screen::rows; ++row)
    for (int col = 0; col < 80;) {
      auto cell = [&](int c) -> TerminalCell& { return cells[static_cast<std::size_t>(row * 80 + c)]; };
      if (!text_cell(cell(col))) {
        ++col;
        continue;
      }
      int end = col;
      while (end < 80 && text_cell(cell(end))) ++end;
      Shading found = Shading::none;
      int told = 0;
      bool agree = true;
      for (int c = col; c < end; ++c) {
        const auto above = edge(row * 8 - 1, c);
        const auto below = edge(row * 8 + 8, c);
        const Shading here = above && below && *above == *below ? *above : Shading::none;
        if (here == Shading::none) continue;
        agree = agree && (found == Shading::none || found == here);
        found = here;
        ++told;
      }
      if (agree && found != Shading::none && told * 2 >= end - col)
        for (int c = col; c < end; ++c) {
          cell(c).look.shading = found;
          cell(c).look.reverse = false;
        }
      col = end;
    }
}
}  // namespace

std::vector<TerminalCell> GraphicsCells::cells(const Screen& s, GraphicsStyle style) {
  const bool reuse = valid_ && style == style_ && s.display_colour() == colour_ && s.columns() == text_columns_;
  if (!reuse) readings_.assign(static_cast<std::size_t>(80 * screen::rows), CellReadings{});
  const auto memory = s.memory();
  // The rows written since: their cells, and those of the rows beside them
  // (a cell is read with the pixels about it), are compared; the others
  // stand as they were.
  std::array<bool, screen::rows> written{}, compared{};
  for (int row = 0; row < screen::rows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    written[r] = !reuse || s.row_changes(row + 1) != row_changes_[r];
    row_changes_[r] = s.row_changes(row + 1);
    if (!written[r]) continue;
    for (int near = std::max(row - 1, 0); near <= std::min(row + 1, screen::rows - 1); ++near)
      compared[static_cast<std::size_t>(near)] = true;
  }
  for (int row = 0; row < screen::rows; ++row) {
    if (!compared[static_cast<std::size_t>(row)]) continue;
    const std::array<bool, 80> changed = reuse ? changed_columns(memory, memory_, row) : std::array<bool, 80>{};
    for (int col = 0; col < 80; ++col) {
      const auto at = static_cast<std::size_t>(row * 80 + col);
      const int text_col = s.columns() == 40 ? col / 2 + 1 : col + 1;
      const std::uint8_t ch = s.graphics_char_at(row + 1, text_col);
      if (reuse && chars_[at] == ch && !changed_about(changed, col)) continue;
      chars_[at] = ch;
      readings_[at] = block_cell(s, style, row, col, blocks_);
    }
  }
  for (int row = 0; row < screen::rows; ++row) {
    if (!written[static_cast<std::size_t>(row)]) continue;
    for (int y = row * 8; y < row * 8 + 8; ++y) {
      const auto at = static_cast<std::ptrdiff_t>(screen::pixel_row_offset(y));
      std::copy_n(memory.begin() + at, screen::graphics_row_bytes, memory_.begin() + at);
    }
  }
  valid_ = true;
  style_ = style;
  colour_ = s.display_colour();
  text_columns_ = s.columns();
  std::vector<TerminalCell> shown(readings_.size());
  for (std::size_t i = 0; i < readings_.size(); ++i) shown[i] = readings_[i].read;
  keep_supported_shadings(readings_, shown);
  if (style.coloured_shadings) {
    shade_dense_cells(readings_, shown);
    fill_amid_full_blocks(readings_, shown);
  }
  if (s.display_colour() != 0 && s.columns() == 80) show_drawn_words(s, readings_, shown);
  if (style.coloured_shadings) shade_text_on_shadings(s, shown);
  return shown;
}

std::vector<TerminalCell> graphics_cells(const Screen& s, GraphicsStyle style) {
  GraphicsCells fresh;
  return fresh.cells(s, style);
}

}  // namespace soltraza::display
