#include "common/display/program.h"
#include "fluxlog/sfilog.h"

int main() { return soltraza::display::run_program("sfilog", soltraza::sfilog::run); }
