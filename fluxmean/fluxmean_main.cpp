/*
 * Hands the fluxmean run to run_program, whose result becomes the exit status.
 */
#include "common/display/program.h"
#include "fluxmean/fluxmean.h"

int main(int argc, char** argv) {
  return soltraza::display::run_program("fluxmean", soltraza::fluxmean::run, argc, argv);
}
