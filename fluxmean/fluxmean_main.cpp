#include "common/display/program.h"
#include "fluxmean/fluxmean.h"

int main() { return soltraza::display::run_program("fluxmean", soltraza::fluxmean::run); }
