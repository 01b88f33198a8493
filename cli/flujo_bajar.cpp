// soltraza flujo bajar: the day's flux fetched from where it is published
// and taken into VAL.FS and WOLF exactly as `flujo importar` takes a local
// copy of the same table. Without --grabar it only says what it would add.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/flux_import.h"
#include "fluxlog/import/download.h"

namespace soltraza::cli {

namespace {

// Builds the list of sources for the help from the same table that bajar searches, so a source
// added there appears here too. It runs while bajar_syntax is initialised, before main, so
// flux_sources() must be usable that early.
std::string sources_help() {
  std::string out = "Fuentes (--fuente NOMBRE; la primera si no se nombra):\n";
  for (const fluxdownload::FluxSource& source : fluxdownload::flux_sources()) {
    // Names are padded to 11 columns: "swpc" gets 7 blanks, "penticton" 2. The subtraction is
    // unsigned, so a name must not exceed 11 characters. The address below is indented 13, the 2
    // leading blanks plus those 11.
    out += "  " + std::string(source.name) + std::string(11 - source.name.size(), ' ') + std::string(source.publisher) +
           "\n             " + std::string(source.url) + "\n";
  }
  return out;
}

const CommandSyntax bajar_syntax{
    "flujo bajar",
    "[--fuente NOMBRE] [--grabar] [opciones]",
    "Baja de donde se publica la tabla del flujo solar de 10,7 cm y la añade a VAL.FS y WOLF como 'flujo "
    "importar'; sin --grabar solo dice lo que añadiría.",
    {{"--fuente", "NOMBRE", "de dónde se baja: swpc o penticton (por defecto swpc)"},
     {"--grabar", "", "graba los días nuevos en VAL.FS y la media en WOLF"},
     {"--reemplazar", "", "cambia los días ya registrados con otro valor"},
     {"--url", "URL", "otra dirección https de una tabla de la misma forma que la de la fuente"},
     {"--ca", "FICHERO", "certificados de confianza (PEM) en lugar de los del sistema"},
     {"--espera", "SEGUNDOS", "espera máxima de la conexión y de cada dato (1 a 600; por defecto 30)"}},
    0,
    0,
    sources_help() +
        "Se baja por HTTPS con la libcurl del sistema, comprobando el certificado\n"
        "del servidor, hasta 16 MiB. Si algo falla (sin red, sin DNS, certificado,\n"
        "sin respuesta, error HTTP, página HTML, fichero cortado o de otra forma),\n"
        "una línea dice la fuente y la causa, el estado es 1 y no se graba nada.\n"
        "\nEjemplos:\n"
        "  soltraza flujo bajar\n"
        "  soltraza flujo bajar --fuente penticton --grabar\n"};

// "soltraza/1.0.0 (flujo bajar)": the suite and its version, for the servers' logs.
std::string user_agent() {
  // The trailing line feed has to go, as this text becomes an HTTP header value.
  std::string version = version_text();  // "soltraza 1.0.0\n"
  while (!version.empty() && version.back() == '\n') version.pop_back();
  // Only the first blank turns into a slash, giving the name/version form of a user agent.
  if (const auto blank = version.find(' '); blank != std::string::npos) version[blank] = '/';
  return version + " (flujo bajar)";
}

int wait_option(const std::optional<std::string>& text) {
  if (!text) return 30;
  // At most three digits and nothing else, so stoi cannot overflow or meet a sign, blank or
  // decimal point.
  const bool digits = !text->empty() && text->size() <= 3 && text->find_first_not_of("0123456789") == std::string::npos;
  // Malformed text becomes 0 and fails the range check below: "030" gives 30, while "0030", "5s"
  // and "601" are refused.
  const int seconds = digits ? std::stoi(*text) : 0;
  if (seconds < 1 || seconds > 600) throw UsageError("espera no válida: " + *text + " (--espera 1 a 600 segundos)");
  return seconds;
}

std::string readable_file(const std::string& name) {
  // stat follows symbolic links, so a link to a regular file passes; a folder or device does not.
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(name.c_str(), R_OK) != 0)
    throw Failure("no se pudo leer el fichero de certificados " + name + " (--ca)");
  return name;
}

int bajar(const Arguments& a) {
  const std::string source_name = a.value("--fuente").value_or(std::string(fluxdownload::flux_sources()[0].name));
  const fluxdownload::FluxSource* source = fluxdownload::find_flux_source(source_name);
  if (source == nullptr) throw UsageError("fuente desconocida: " + source_name + " (swpc, penticton)");
  // --url replaces only the address: the source still decides how table_of reads the reply, and
  // still names it in messages.
  const std::string url = a.value("--url").value_or(std::string(source->url));
  if (!fluxdownload::is_https_url(url)) throw UsageError("dirección no válida: " + url + " (--url https://...)");
  fluxdownload::DownloadLimits limits;
  limits.wait_s = wait_option(a.value("--espera"));
  if (const auto ca = a.value("--ca")) limits.ca_file = readable_file(*ca);
  limits.user_agent = user_agent();

  // The whole table is fetched and read before the log is touched.
  fluxfiles::FluxFile table;
  try {
    // Fetching and reading share the try, so a DownloadFailed from either ends the command before
    // import_days runs.
    table = fluxdownload::table_of(*source, fluxdownload::https_get(url, limits));
  } catch (const fluxdownload::DownloadFailed& failed) {
    throw Failure(std::string(source->name) + " (" + url + "): " + failed.what());
  }
  // The line counts table.days, so it must be built before the days are moved out below.
  std::string report = table_line(std::string(source->name) + " (" + url + ")", table);
  // Without --grabar, import_days takes no lock and writes nothing; --reemplazar still shapes the
  // changes it reports.
  return import_days(std::move(report), std::move(table.days), a.has("--reemplazar"), a.has("--grabar"));
}

}  // namespace

int flujo_bajar(std::span<const std::string> args) { return run_command(bajar_syntax, args, bajar); }

}  // namespace soltraza::cli
