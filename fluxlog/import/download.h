#pragma once
// The daily flux tables fetched from where they are published, over HTTPS
// with libcurl, which is loaded only when a table is fetched (it brings some
// thirty libraries that no other start of the suite should pay for).
//
// A fetch either gives the whole table, checked to be a table of the kind its
// source publishes, or fails with one Spanish sentence saying why (no
// network, no name server, a certificate that is not trusted, no answer in
// time, an HTTP error, an HTML page, a body too large, cut short or of
// another kind); nothing is written either way.
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fluxlog/import/flux_files.h"

namespace soltraza::fluxdownload {

// A published source of the daily 10.7 cm flux.
struct FluxSource {
  std::string_view name;         // as --fuente names it
  std::string_view url;          // its published address
  fluxfiles::FluxFileKind kind;  // the table found there
  std::string_view publisher;    // who publishes it, for the help
};

// The sources, the default first.
std::span<const FluxSource> flux_sources();
// The source of that name; nullptr for none.
const FluxSource* find_flux_source(std::string_view name);

// A fetch that did not give the table: what() is the cause, a sentence in
// Spanish without the source's name ("no se pudo conectar con ...").
class DownloadFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DownloadLimits {
  // The certificates trusted: a file of PEM certificates; empty for the
  // system's own.
  std::string ca_file;
  // The longest wait for the connection and for any data once connected; the
  // whole transfer may last ten times as long.
  int wait_s = 30;
  // A body larger than this is refused (the Penticton table of every day
  // since 2004 is a few MB).
  std::size_t max_bytes = 16u << 20;
  std::string user_agent;
};

// The body of the HTTPS GET of url (redirections followed, to HTTPS only):
// DownloadFailed unless the server answered 200 with a body that is not an
// HTML page, whole and within the limit. (A body that ends only where the
// connection closes is taken as whole when it ends with a line end.)
std::string https_get(const std::string& url, const DownloadLimits& limits);

// The table of a fetched body: DownloadFailed when it is empty, cannot be
// read, is a table of another kind than the source's, or holds no day with
// a value.
fluxfiles::FluxFile table_of(const FluxSource& source, std::string_view body);

// True when the text is an address this client fetches: https://HOST...
bool is_https_url(std::string_view url);

}  // namespace soltraza::fluxdownload
