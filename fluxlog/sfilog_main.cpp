/*
 * Hands the whole run to run_program, whose result becomes the exit status.
 */
#include "common/display/program.h"
#include "fluxlog/sfilog.h"

int main(int argc, char** argv) { return soltraza::display::run_program("sfilog", soltraza::sfilog::run, argc, argv); }
