/*
 * Turns a path and a raw query into an Answer holding JSON or a PNG picture. Api::answer picks a
 * State handler by path; the handler gives parse_query the names it accepts, fills in defaults for
 * what is missing, has the cli code compute and wraps the result. Stations go through one
 * StationCache that requests share, so a text seen lately need not be searched again. Errors
 * travel as exceptions: a BadParameter or cli::UsageError that reaches Api::answer becomes status
 * 400, another std::exception status 500.
 */
#include "web/api.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "cli/bands.h"
#include "cli/circuit_report.h"
#include "cli/command_line.h"
#include "cli/compute.h"
#include "cli/days_report.h"
#include "cli/inputs.h"
#include "cli/map_report.h"
#include "cli/now_report.h"
#include "cli/projected_map.h"
#include "cli/writer.h"
#include "common/files/field_reader.h"
#include "common/files/file_names.h"
#include "common/text/fault.h"
#include "fluxlog/flux_log.h"
#include "fluxlog/import/download.h"
#include "propagation/wolf_file.h"
#include "stations/call_search.h"
#include "stations/station_files.h"
#include "stations/station_table.h"
#include "web/query.h"

namespace soltraza::web {

namespace fs = std::filesystem;

namespace {

constexpr const char* json_type = "application/json; charset=utf-8";
// The records of LATLONG a search lists at most, and the days of the log.
constexpr int max_offers = 12;
constexpr long log_days = 8;
// The largest whole-number scale of the map picture.
constexpr int max_scale = 8;

// A parser of the command line run for one parameter: its usage error
// becomes the parameter's.
template <class F>
auto for_parameter(std::string_view name, F parse) {
  // Only a UsageError is renamed; other exceptions pass through untouched and end as status 500 in
  // Api::answer. The parser runs at once, inside this call, so the lambdas may capture locals by
  // reference.
  try {
    return parse();
  } catch (const cli::UsageError& e) {
    throw BadParameter(std::string(name), e.what());
  }
}

// The modification time and size of a file of the folder, to see it change.
struct FileStamp {
  // -1 in both fields stands for a file that is missing or cannot be examined; it differs from the
  // stamp of any present file, whose size is never negative.
  long long mtime_ns = -1;
  long long size = -1;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const fs::path& folder, std::string_view name) {
  const auto file = files::find_file(folder, name);
  struct stat st {};
  if (!file || ::stat(file->c_str(), &st) != 0) return {};
  // Seconds and nanoseconds joined in one number, so two writes within the same second can still
  // differ: 2 s and 5 ns give 2000000005.
  return {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
          static_cast<long long>(st.st_size)};
}

// How the DX search came to its offers, as the API names it.
const char* way_name(stations::CallWay way) {
  switch (way) {
    case stations::CallWay::prefix: return "prefijo";
    case stations::CallWay::listed: return "indicativo";
    case stations::CallWay::record: return "registro";
    case stations::CallWay::shortened: return "acortado";
    case stations::CallWay::none: return "ninguna";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new CallWay is left out.
  return "ninguna";
}

}  // namespace

std::string error_json(std::string_view message, std::string_view parameter) {
  std::string out = "{\"error\":";
  cli::append_json_text(out, message);
  out += ",\"parametro\":";
  // An error tied to no parameter gives a JSON null, not an empty string, so a page can tell the
  // two apart: {"error":"...","parametro":null}.
  if (parameter.empty())
    out += "null";
  else
    cli::append_json_text(out, parameter);
  out += "}\n";
  return out;
}

Answer error_answer(int status, std::string_view message, std::string_view parameter) {
  return {status, json_type, error_json(message, parameter)};
}

// The stations found for the texts of the requests, kept while LATLONG and
// QTH.DAT stay as they were (a search reads LATLONG through). A text that
// names no station is kept too; a file that cannot be read is not.
class StationCache {
 public:
  explicit StationCache(fs::path folder) : folder_(std::move(folder)) {}

  // LATLONG as the searches read it now.
  std::shared_ptr<const stations::StationTable> table() {
    // The pointer is copied under the lock and shares ownership, so a caller goes on with its
    // table even if a later refresh puts another in its place.
    refresh();
    std::shared_lock lock(mutex_);
    return table_;
  }

  // Looks in the cache under a shared lock, searches without any lock on a miss, then stores the
  // outcome under the exclusive lock. Throws UsageError when the text names no station, whether
  // that was found out now or earlier.
  cli::Station find(std::string_view text, bool west_positive, bool calls_only = false) {
    refresh();
    // The two options take one character each ahead of the text, so different requests cannot
    // share a key: "EA4" with west positive and calls only is "OIEA4", without either "E-EA4".
    std::string key = std::string(west_positive ? "O" : "E") + (calls_only ? "I" : "-") + std::string(text);
    {
      std::shared_lock lock(mutex_);
      if (const auto it = entries_.find(key); it != entries_.end()) return it->second.get();
    }
    // No lock is held here, so a slow search does not hold up requests for other texts. Two
    // threads missing the same text may both search.
    Entry entry;
    try {
      cli::StationFinder finder(folder_);
      entry.station = finder.find(text, west_positive, calls_only);
    } catch (const cli::UsageError& e) {
      // Only a refusal is remembered. Another exception leaves the function before anything is
      // stored, so the next request tries the files again.
      entry.refusal = e.what();
    }
    std::unique_lock lock(mutex_);
    // A bound on what many different texts can take.
    if (entries_.size() >= max_entries) entries_.clear();
    // If another thread stored the same key meanwhile, emplace keeps that entry and its station is
    // the one returned. get() copies it while the lock is still held.
    return entries_.emplace(std::move(key), std::move(entry)).first->second.get();
  }

 private:
  // Holds one of two outcomes: a station, or the message of the refusal when station is empty.
  struct Entry {
    std::optional<cli::Station> station;
    std::string refusal;
    cli::Station get() const {
      // Thrown anew at each use, so a remembered refusal reaches callers just as a fresh one does.
      if (!station) throw cli::UsageError(refusal);
      return *station;
    }
  };
  static constexpr std::size_t max_entries = 4096;

  // The files are looked at no more than once a second.
  void refresh() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    auto last = checked_.load(std::memory_order_relaxed);
    if (now - last < std::chrono::steady_clock::duration(std::chrono::seconds(1)).count()) return;
    // Of the threads that saw the same old time, one wins the exchange and looks at the files; the
    // others go on with what is cached instead of waiting.
    if (!checked_.compare_exchange_strong(last, now)) return;
    // The stamps are taken before LATLONG is read. If the file changes during the reading, the
    // older stamp is the one recorded, so a later look sees a difference and reads it again.
    const FileStamp latlong = stamp_of(folder_, "LATLONG"), qth = stamp_of(folder_, "QTH.DAT");
    // A new table is built only when LATLONG itself changed, and before the exclusive lock is
    // taken, since reading it is the slow part. If this throws, the stamps stay as they were and a
    // later look tries again.
    auto table = latlong == latlong_ ? nullptr : std::make_shared<const stations::StationTable>(folder_);
    std::unique_lock lock(mutex_);
    if (latlong == latlong_ && qth == qth_) return;
    // Null here means that only QTH.DAT changed: the table stays, but the entries below still go,
    // because a stored station may have come from QTH.DAT.
    if (table) table_ = std::move(table);
    latlong_ = latlong;
    qth_ = qth;
    entries_.clear();
  }

  fs::path folder_;
  std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::shared_ptr<const stations::StationTable> table_;
  // Both begin as the stamp of a missing file, so files present at the first look count as changed
  // and get loaded.
  FileStamp latlong_, qth_;
  // Starts so far in the past that the first refresh passes the one-second test whatever the
  // steady clock reads; a plain zero could fail it just after the clock's start.
  std::atomic<std::chrono::steady_clock::rep> checked_{std::chrono::steady_clock::rep{0} - (1LL << 62)};
};

// What an Api holds: the folder, which no handler changes, and the station cache. Each handler
// parses its own Query, so nothing else is carried from one request to the next.
struct Api::State {
  explicit State(const fs::path& data_folder) : folder(data_folder), stations(data_folder) {}
  fs::path folder;
  StationCache stations;

  // The one flag indicativo governs each station of a request, so in prevision it applies to desde
  // and hasta alike. A missing or empty text is refused by required before any search.
  cli::Station station(const Query& q, std::string_view name, bool west) {
    const std::string_view text = q.required(name);
    const bool calls = q.flag("indicativo");
    return for_parameter(name, [&] { return stations.find(text, west, calls); });
  }
  cli::Date date(const Query& q) {
    const auto text = q.value("fecha");
    // An empty fecha counts as absent, and the default day is that of UTC, not of the server's
    // local time.
    if (!text || text->empty()) return cli::today_utc();
    return for_parameter("fecha", [&] { return cli::parse_date(*text, "fecha"); });
  }
  // The floor is the caller's: prevision and ahora pass above_zero, both kinds of map
  // at_least_one. It holds for a value given in the query and for one read from WOLF alike.
  cli::Activity activity(const Query& q, cli::WolfFloor floor) {
    const auto text = q.value("actividad");
    if (text && !text->empty())
      return for_parameter("actividad", [&] { return cli::parse_activity(*text, floor, "actividad"); });
    try {
      return cli::activity_from_wolf_file(folder, floor);
    } catch (const cli::Failure&) {
      // An unusable WOLF is answered as a 400 on actividad, not as a server error, because the
      // request can get round it by giving the activity itself.
      throw BadParameter("actividad", "WOLF no se pudo leer o no tiene una actividad válida: indique actividad");
    }
  }
  Answer prevision(std::string_view raw) {
    const Query q = parse_query(raw, {"desde", "hasta", "fecha", "actividad", "largo", "oeste-positivo", "indicativo",
                                      "bandas", "dias", "hora"});
    const bool west = q.flag("oeste-positivo");
    const bool long_path = q.flag("largo");
    // Declared at this level, not inside the if, so that it outlives each use of style, however
    // style.bands refers to it.
    std::vector<float> bands;
    cli::ReportStyle style{.colour = false, .west_positive = west};
    if (const auto b = given(q, "bandas")) {
      bands = for_parameter("bandas", [&] { return cli::parse_bands(*b, "bandas"); });
      style.bands = bands;
    }
    std::optional<int> days;
    if (const auto d = given(q, "dias")) days = for_parameter("dias", [&] { return cli::parse_days(*d, "dias"); });
    std::optional<int> hour;
    if (const auto h = given(q, "hora")) {
      // hora only narrows the report of several days, so alone it is refused instead of being
      // silently ignored.
      if (!days) throw BadParameter("hora", "hora va con dias (sin ella la previsión da las 24 horas)");
      hour = for_parameter("hora", [&] { return cli::parse_whole_hour(*h, "hora"); });
    }
    const cli::Station from = station(q, "desde", west);
    const cli::Station to = station(q, "hasta", west);
    // The stored form is the station of QTH.DAT, asked for with "-"; it can be where the path
    // starts but not where it ends.
    if (to.form == cli::StationForm::stored)
      throw BadParameter("hasta", "hasta no puede ser - (QTH.DAT es la estación de origen)");
    const cli::Date day = date(q);
    const cli::Activity act = activity(q, cli::WolfFloor::above_zero);
    Answer a{200, json_type, {}};
    if (days)
      cli::append_days_json(a.body, cli::compute_days(from, to, day, *days, act, long_path, hour), style);
    else
      cli::append_json(a.body, cli::compute_report(from, to, day, act, long_path), style);
    return a;
  }

  // A parameter given with a value.
  static std::optional<std::string_view> given(const Query& q, std::string_view name) {
    const auto v = q.value(name);
    // An empty value counts as not given, so a form may send its blank fields. Flags must not go
    // through here: for Query::flag an empty value means true.
    return v && !v->empty() ? v : std::nullopt;
  }

  float map_hour(const Query& q) {
    const auto hour = given(q, "hora");
    return hour ? for_parameter("hora", [&] { return cli::parse_hour(*hour, "hora"); }) : cli::hour_now_utc();
  }

  cli::MapRequest map_request(const Query& q) {
    cli::MapRequest r;
    r.west_positive = q.flag("oeste-positivo");
    r.long_path = q.flag("largo");
    r.station = station(q, "desde", r.west_positive);
    r.date = date(q);
    r.hour_utc = map_hour(q);
    r.activity = activity(q, cli::WolfFloor::at_least_one);
    return r;
  }

  // The map around the station (azimutal) or the flat one of the same
  // cells (plano); nullopt for orbica's map. Their own options are refused
  // on orbica's.
  std::optional<cli::ProjectedMap> projected_request(const Query& q) {
    // Gives nullopt only when neither flag is on; the callers then fall back to map_request. Past
    // the checks exactly one of the two is true, so testing flat alone settles the projection.
    const bool azimuthal = q.flag("azimutal"), flat = q.flag("plano");
    if (azimuthal && flat) throw BadParameter("plano", "azimutal y plano no van juntos");
    if (!azimuthal && !flat) {
      for (const char* own : {"hasta", "color"})
        if (q.value(own)) throw BadParameter(own, std::string(own) + " va con azimutal o plano");
      return std::nullopt;
    }
    cli::ProjectedMap m;
    m.projection = flat ? cli::Projection::flat : cli::Projection::azimuthal;
    m.west_positive = q.flag("oeste-positivo");
    m.long_path = q.flag("largo");
    m.station = station(q, "desde", m.west_positive);
    if (given(q, "hasta")) {
      m.dx = station(q, "hasta", m.west_positive);
      if (m.dx->form == cli::StationForm::stored)
        throw BadParameter("hasta", "hasta no puede ser - (QTH.DAT es la estación de origen)");
    }
    m.date = date(q);
    m.hour_utc = map_hour(q);
    m.activity = activity(q, cli::WolfFloor::at_least_one);
    return m;
  }

  Answer mapa(std::string_view raw) {
    const Query q = parse_query(raw, {"desde", "fecha", "hora", "actividad", "largo", "oeste-positivo", "indicativo",
                                      "azimutal", "plano", "hasta"});
    if (auto projected = projected_request(q)) return {200, json_type, cli::projected_map_json(*projected)};
    return {200, json_type, cli::map_json(map_request(q))};
  }

  Answer mapa_png(std::string_view raw) {
    const Query q = parse_query(raw, {"desde", "fecha", "hora", "actividad", "largo", "oeste-positivo", "indicativo",
                                      "azimutal", "plano", "hasta", "color", "escala"});
    int scale = 1;
    if (const auto e = given(q, "escala")) {
      // One character from '1' to '8' is accepted, so "0", "12" and "2x" are refused here, and the
      // subtraction below gives the number directly.
      if (e->size() != 1 || (*e)[0] < '1' || (*e)[0] > '0' + max_scale)
        throw BadParameter("escala", "escala no válida: " + shown_text(*e) + " (de 1 a 8)");
      scale = (*e)[0] - '0';
    }
    // Read before the kind of map is known, so a malformed color is reported first. On orbica's
    // map projected_request refuses the parameter, which is why map_png takes no colour.
    const bool colour = q.flag("color");
    if (auto projected = projected_request(q))
      return {200, "image/png", cli::projected_map_png(*projected, colour, scale, folder)};
    return {200, "image/png", cli::map_png(map_request(q), scale, folder)};
  }

  // soltraza ahora: from the station (QTH.DAT's by default) to every entity
  // and call area, at the hour.
  Answer ahora(std::string_view raw) {
    const Query q =
        parse_query(raw, {"desde", "fecha", "hora", "actividad", "banda", "orden", "oeste-positivo", "indicativo"});
    cli::NowRequest r;
    r.west_positive = q.flag("oeste-positivo");
    r.date = date(q);
    const auto hour = given(q, "hora");
    r.hour_utc = hour ? for_parameter("hora", [&] { return cli::parse_whole_hour(*hour, "hora"); })
                      : static_cast<int>(cli::hour_now_utc());
    if (const auto b = given(q, "banda")) {
      const std::vector<float> chosen = for_parameter("banda", [&] { return cli::parse_bands(*b, "banda"); });
      // parse_bands can return several bands; this answer takes just one, so a list is refused
      // instead of using its first.
      if (chosen.size() != 1) throw BadParameter("banda", "banda es una sola banda: " + shown_text(*b));
      r.band = chosen.front();
    }
    if (const auto o = given(q, "orden")) {
      if (*o != "azimut" && *o != "distancia" && *o != "muf")
        throw BadParameter("orden", "orden no válido: " + shown_text(*o) + " (azimut, distancia o muf)");
      r.order = std::string(*o);
    }
    r.activity = activity(q, cli::WolfFloor::above_zero);
    // Derived from the activity chosen above, so the flux agrees with it whether it came from the
    // query or from WOLF.
    r.flux_sfu = propagation::flux_from_wolf(r.activity.wolf);
    const bool calls = q.flag("indicativo");
    const std::string from = given(q, "desde") ? std::string(*given(q, "desde")) : "-";
    // Calls the cache directly, not through station(), because there a missing desde would be an
    // error while here it stands for "-".
    r.from = for_parameter("desde", [&] { return stations.find(from, r.west_positive, calls); });
    return {200, json_type, cli::now_json(r, folder)};
  }

  Answer buscar(std::string_view raw) {
    const Query q = parse_query(raw, {"q", "oeste-positivo"});
    const bool west = q.flag("oeste-positivo");
    const std::string_view text = q.required("q");
    std::string out = "{\"entrada\":";
    cli::append_json_text(out, text);
    out += ",\"estacion\":";
    std::optional<cli::Station> found;
    std::string refusal;
    // A text that names no station is a normal result of a search, so the refusal becomes
    // "mensaje" in a 200 answer. Failures of other kinds still leave the handler.
    try {
      found = stations.find(text, west);
    } catch (const cli::UsageError& e) {
      refusal = e.what();
    }
    if (found) {
      out += "{\"forma\":\"";
      out += cli::form_name(found->form);
      out += "\",\"nombre\":";
      // Texts that come from the suite's files go through append_json_cp437; the text of the
      // request, already checked as UTF-8 by parse_query, goes through append_json_text.
      cli::append_json_cp437(out, found->name);
      out += ",\"lugar\":";
      cli::append_json_cp437(out, found->locality);
      out += ",\"lat\":" + cli::number_text(found->lat_deg) +
             ",\"lon\":" + cli::number_text(west ? found->lon_deg : -found->lon_deg) + "}";
    } else {
      out += "null,\"mensaje\":";
      cli::append_json_text(out, refusal);
    }
    out += ",\"ofertas\":[";
    if (found && found->form == cli::StationForm::prefix)
      append_offers(out, text, west);
    else
      out += "],\"busqueda\":null";
    out += "}\n";
    return {200, json_type, out};
  }

  // The records muf's DX search offers for the text, in its order, and how
  // the search came to them.
  void append_offers(std::string& out, std::string_view text, bool west) {
    const auto table = stations.table();
    if (!table) return;
    stations::DxSearch search(*table, stations::upper_case(text));
    stations::PrefixRecord rec;
    // The count is tested first, so once twelve offers are written the search is not moved on to a
    // thirteenth.
    for (int n = 0; n < max_offers && search.next_offer(rec); ++n) {
      if (n > 0) out += ',';
      out += "{\"prefijo\":";
      cli::append_json_cp437(out, rec.prefix);
      out += ",\"nombre\":";
      cli::append_json_cp437(out, rec.name);
      out += ",\"lat\":" + cli::number_text(rec.lat_deg) +
             ",\"lon\":" + cli::number_text(west ? rec.lon_deg : -rec.lon_deg) + "}";
    }
    out += "],\"busqueda\":\"";
    out += way_name(search.match().way);
    out += '"';
  }

  // The version and what it answers, so that a page offers only that.
  static Answer version(std::string_view raw) {
    // With an empty list of names any parameter is unknown and is refused. The resulting Query is
    // of no use and is dropped.
    parse_query(raw, {});
    return {200, json_type,
            "{\"version\":\"" + std::string(SOLTRAZA_VERSION) + "\",\"prevision\":\"" + cli::prevision_schema +
                "\",\"azimutal\":true,\"ahora\":true,\"bandas\":true}\n"};
  }

  Answer actividad(std::string_view raw) {
    parse_query(raw, {});
    std::string out = "{\"wolf\":";
    // Both calls that can fail come before the first addition to out, so on a Fault the text still
    // ends at "wolf": and the nulls complete it. The answer stays 200, with the age, the log and
    // the sources after it.
    try {
      const propagation::WolfFields fields = propagation::read_wolf_fields(folder);
      const propagation::SolarActivity read = propagation::interpret_wolf_field(fields.field1);
      out += cli::number_text(read.wolf) + ",\"flujo\":" + cli::number_text(propagation::flux_from_wolf(read.wolf)) +
             ",\"entrada\":";
      cli::append_json_cp437(out, fields.field1);
      out += ",\"fecha\":";
      cli::append_json_cp437(out, fields.date);
    } catch (const Fault&) {
      out += "null,\"flujo\":null,\"entrada\":null,\"fecha\":null";
    }
    append_age(out);
    out += ",\"registro\":[";
    append_log_days(out);
    out += "],\"fuentes\":[";
    append_sources(out);
    out += "]}\n";
    return {200, json_type, out};
  }

  // How old WOLF is by the clock: from its date (field 2) when it has one,
  // else from the day the file was last changed; and whether that is too
  // old to be today's sun.
  void append_age(std::string& out) {
    // Cut down to the whole day, since the age is counted in days and the hour must not shift it.
    const auto today = std::chrono::floor<std::chrono::days>(cli::now_utc());
    const auto age = propagation::wolf_age(folder, today);
    if (!age) {
      out += ",\"edad_dias\":null,\"edad_desde\":null,\"edad_de\":null,\"antiguo\":null";
      return;
    }
    out += ",\"edad_dias\":" + std::to_string(age->days) + ",\"edad_desde\":";
    cli::append_json_text(out, age->since);
    // "edad_de" tells whether the age comes from the date in the field or from the file's time.
    // The limit is exclusive: at exactly wolf_stale_days days the file does not yet count as old.
    out += std::string(",\"edad_de\":\"") + (age->from_field ? "fecha" : "fichero") +
           "\",\"antiguo\":" + (age->days > propagation::wolf_stale_days ? "true" : "false");
  }

  // Where the day's flux is published, as `soltraza flujo bajar` fetches it
  // (the server itself fetches nothing), the default first.
  static void append_sources(std::string& out) {
    bool first = true;
    for (const fluxdownload::FluxSource& source : fluxdownload::flux_sources()) {
      out += first ? "{\"nombre\":" : ",{\"nombre\":";
      first = false;
      cli::append_json_text(out, source.name);
      out += ",\"editor\":";
      cli::append_json_text(out, source.publisher);
      out += ",\"url\":";
      cli::append_json_text(out, source.url);
      out += '}';
    }
  }

  // The last days of the flux log, oldest first.
  void append_log_days(std::string& out) {
    const auto file = files::find_file(folder, sfilog::log_file_name);
    if (!file) return;
    std::vector<sfilog::LogRecord> last;
    try {
      files::FieldReader reader(*file);
      sfilog::LogRecord rec;
      // Reads the log from its start and keeps a window of log_days records: with ten records, the
      // first and second are dropped in turn and the third to the tenth remain.
      while (sfilog::read_log_record(reader, rec)) {
        if (static_cast<long>(last.size()) == log_days) last.erase(last.begin());
        last.push_back(rec);
      }
    } catch (const Fault&) {
      // Records are written only after the whole log was read, so a Fault midway gives an empty
      // list, not part of one.
      return;
    }
    bool first = true;
    for (const auto& rec : last) {
      if (!first) out += ',';
      first = false;
      out += "{\"fecha\":";
      cli::append_json_cp437(out, rec.date);
      out += ",\"flujo\":" + cli::number_text(rec.flux) + "}";
    }
  }
};

Api::Api(fs::path data_folder) : state_(std::make_unique<State>(std::move(data_folder))) {}
// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
Api::~Api() = default;

std::optional<Answer> Api::answer(std::string_view path, std::string_view query) {
  try {
    // Paths are compared whole and exactly; "/api/mapa/" with a final slash matches none and gives
    // nullopt, leaving the reply to the caller.
    if (path == "/api/prevision") return state_->prevision(query);
    if (path == "/api/mapa") return state_->mapa(query);
    if (path == "/api/mapa.png") return state_->mapa_png(query);
    if (path == "/api/buscar") return state_->buscar(query);
    if (path == "/api/actividad") return state_->actividad(query);
    if (path == "/api/version") return state_->version(query);
    if (path == "/api/ahora") return state_->ahora(query);
    return std::nullopt;
  } catch (const BadParameter& e) {
    return error_answer(400, e.what(), e.parameter);
  } catch (const cli::UsageError& e) {
    // A UsageError that did not pass through for_parameter, such as one raised while computing,
    // has no parameter to name, so "parametro" is null.
    return error_answer(400, e.what());
  } catch (const std::exception& e) {
    return error_answer(500, e.what());
  }
}

}  // namespace soltraza::web
