#pragma once
// The previous form of the map cell model, kept to check the faster one:
// each step of the method for one cell after the other (in batches of
// working states, one for each cell), exactly as cell_muf_cells computed
// before its cells went through the steps in lanes. Its values and the
// state it leaves are the definition the library's form must keep bit for
// bit.
#include <span>

#include "propagation/cell_muf.h"

namespace soltraza::propagation::reference {

// The cells of queries one after the other, their values into values (as
// many as queries), the state left in state.
void cell_muf_cells(CellMufState& state, std::span<const CellQuery> queries, std::span<float> values);

}  // namespace soltraza::propagation::reference
