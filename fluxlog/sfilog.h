#pragma once
// sfilog: the log of daily 10.7 cm solar flux values in VAL.FS. Lists the
// latest records, takes new values with their dates, compares the averages
// with the previous ones and hands the eight-day mean on in WOLF and in the
// bulletin C:\JQ\WWV.DAT.
#include <optional>
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "fluxlog/flux_log.h"

namespace soltraza::sfilog {

// The values of the run.
struct LogSession {
  FluxLog log;
  float sum_all = 0.0f;
  float mean_old = 0.0f;
  long prompts = 0;
  std::string prev_field1, prev_date;
  float prev_flux = 0.0f;
  float prev_wolf = 0.0f;
  float mean_all = 0.0f;
  float mean8 = 0.0f;
  float wolf8 = 0.0f;
  bool pager = false;
  long pager_lines = 0;
  bool log_unreadable = false;  // VAL.FS exists but could not be read to its end
  long records_read = 0;        // the records of VAL.FS at start-up; the typed ones follow
  // The bytes of VAL.FS as read at start-up (none without a log), so that a
  // log nobody changed meanwhile need not be read into records again.
  std::optional<std::string> log_bytes;
};

// The last row's messages.
inline constexpr std::string_view unreadable_log_message = "ERROR: NO SE PUDO LEER VAL.FS";
inline constexpr std::string_view log_in_use_message = "ERROR: VAL.FS EN USO POR OTRO PROGRAMA";

// Lines listed before the pager pauses.
inline constexpr int pager_page_lines = 22;

// The steps of a run, in their order.
void start_up(console::Console& con, LogSession& s);
// The previous value, as the last run left it in WOLF.
void read_previous(console::Console& con, LogSession& s);
// Reads every record of VAL.FS; false when there is no log yet.
bool read_log(console::Console& con, LogSession& s);
// The last twenty records, the heading of the new values.
void list_log(console::Console& con, LogSession& s);
// New values and dates on two reused rows, until a value of 0.
void add_values(console::Console& con, LogSession& s);
void compute_means(console::Console& con, LogSession& s);
void show_results(console::Console& con, LogSession& s);
// VAL.FS, WOLF and the bulletin, when values were added: under the writers'
// lock, the log read again, the typed days added to it, the log written and
// WOLF from it. With another writer at the files for 10 s it says so and
// ends with status 1, nothing written.
void leave(console::Console& con, LogSession& s);

// The whole run.
void run(console::Console& con);

}  // namespace soltraza::sfilog
