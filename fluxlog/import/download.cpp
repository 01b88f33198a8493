#include "fluxlog/import/download.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>

// Only the types and constants of libcurl are taken from its header; the
// functions are looked up in the library when it is loaded. (Its checking
// macros would stand in for the names of the looked-up functions.)
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace soltraza::fluxdownload {

namespace {

constexpr std::array<FluxSource, 2> sources{{
    {"swpc", "https://services.swpc.noaa.gov/text/daily-solar-indices.txt", fluxfiles::FluxFileKind::daily_solar_data,
     "Space Weather Prediction Center (NOAA): los datos solares diarios de los 30 últimos días"},
    {"penticton", "https://www.spaceweather.gc.ca/solar_flux_data/daily_flux_values/fluxtable.txt",
     fluxfiles::FluxFileKind::penticton,
     "observatorio de Penticton (Natural Resources Canada): la tabla de todas las medidas desde 2004"},
}};

// ---- The library ------------------------------------------------------------

struct CurlLibrary {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
};

template <typename Function>
bool look_up(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// libcurl of Debian's libcurl4 (built on OpenSSL), else of libcurl3-gnutls
// (which many systems have for git), loaded and set up once; nullptr when
// neither is there.
const CurlLibrary* load_curl() {
  static const CurlLibrary* const loaded = []() -> const CurlLibrary* {
    void* handle = nullptr;
    for (const char* file : {"libcurl.so.4", "libcurl-gnutls.so.4"}) {
      if ((handle = dlopen(file, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    }
    if (handle == nullptr) return nullptr;
    static CurlLibrary library;
    const bool complete = look_up(handle, "curl_global_init", library.global_init) &&
                          look_up(handle, "curl_easy_init", library.easy_init) &&
                          look_up(handle, "curl_easy_setopt", library.easy_setopt) &&
                          look_up(handle, "curl_easy_perform", library.easy_perform) &&
                          look_up(handle, "curl_easy_getinfo", library.easy_getinfo) &&
                          look_up(handle, "curl_easy_cleanup", library.easy_cleanup) &&
                          look_up(handle, "curl_easy_strerror", library.easy_strerror);
    if (!complete || library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &library;
  }();
  return loaded;
}

// ---- One transfer -----------------------------------------------------------

// The body as it arrives, up to the limit.
struct Body {
  std::string bytes;
  std::size_t max_bytes = 0;
  bool too_large = false;
};

// What the headers of the last answer say of where its body ends: at a
// length given, at the last chunk, or only where the connection closes
// (HTTP/1 without either), where a cut cannot be told from the end.
struct BodyEnd {
  bool length_given = false;
  bool chunked = false;
};

bool header_is(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = line[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != name[i]) return false;
  }
  return true;
}

std::size_t note_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& end = *static_cast<BodyEnd*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  // Each answer (a redirection, then the table) starts again.
  if (line.rfind("HTTP/", 0) == 0) end = BodyEnd{};
  if (header_is(line, "content-length")) end.length_given = true;
  if (header_is(line, "transfer-encoding") && line.find("chunked") != std::string_view::npos) end.chunked = true;
  return n;
}

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& body = *static_cast<Body*>(user);
  const std::size_t n = size * count;
  if (n > body.max_bytes - body.bytes.size()) {
    body.too_large = true;
    return 0;  // ends the transfer
  }
  body.bytes.append(data, n);
  return n;
}

// "services.swpc.noaa.gov" of "https://services.swpc.noaa.gov/text/...".
std::string host_of(std::string_view url) {
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  return std::string(url.substr(0, url.find_first_of("/?#")));
}

std::string mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// The cause of a failed transfer, in the user's words.
std::string cause_of(CURLcode code, const std::string& url, const DownloadLimits& limits, const Body& body,
                     const char* detail, const CurlLibrary& curl) {
  const std::string host = host_of(url);
  const std::string said = *detail != '\0' ? std::string(" (") + detail + ")" : std::string();
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "no se encontró la dirección de " + host + " (sin red o sin servidor de nombres)";
    case CURLE_COULDNT_RESOLVE_PROXY: return "no se encontró la dirección del proxy" + said;
    case CURLE_COULDNT_CONNECT: return "no se pudo conectar con " + host + " (sin red o servidor apagado)";
    case CURLE_OPERATION_TIMEDOUT:
      return "el servidor " + host + " no respondió a tiempo (" + std::to_string(limits.wait_s) + " s)";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return "el certificado de " + host + " no es de confianza" + said;
    case CURLE_SSL_CACERT_BADFILE:
      return "no se pudieron leer los certificados de confianza" +
             (limits.ca_file.empty() ? std::string() : " de " + limits.ca_file) + said;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED: return "falló la conexión segura (TLS) con " + host + said;
    case CURLE_FILESIZE_EXCEEDED: return "el fichero pasa de " + mebibytes(limits.max_bytes);
    case CURLE_WRITE_ERROR:
      if (body.too_large) return "el fichero pasa de " + mebibytes(limits.max_bytes);
      break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return "la transferencia se cortó tras " + std::to_string(body.bytes.size()) + " bytes" + said;
    case CURLE_TOO_MANY_REDIRECTS: return "demasiadas redirecciones";
    case CURLE_UNSUPPORTED_PROTOCOL: return "redirigido a una dirección que no es https" + said;
    case CURLE_URL_MALFORMAT: return "dirección no válida: " + url;
    default: break;
  }
  return std::string("falló la transferencia: ") + curl.easy_strerror(code) + said;
}

bool starts_with_text_html(const char* type) {
  if (type == nullptr) return false;
  std::string lower(type);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower.rfind("text/html", 0) == 0 || lower.rfind("application/xhtml", 0) == 0;
}

// A page rather than a table: the published tables never begin with "<".
bool looks_like_html(std::string_view body) {
  const auto first = body.find_first_not_of(" \t\r\n\xef\xbb\xbf");
  return first != std::string_view::npos && body[first] == '<';
}

class Easy {
 public:
  explicit Easy(const CurlLibrary& curl) : curl_(curl), handle_(curl.easy_init()) {
    if (handle_ == nullptr) throw DownloadFailed("libcurl no pudo empezar la transferencia");
  }
  ~Easy() { curl_.easy_cleanup(handle_); }
  Easy(const Easy&) = delete;
  Easy& operator=(const Easy&) = delete;

  template <typename Value>
  void set(CURLoption option, Value value) {
    if (curl_.easy_setopt(handle_, option, value) != CURLE_OK)
      throw DownloadFailed("la libcurl instalada no tiene lo que hace falta (se necesita la versión 7.85 o posterior)");
  }
  CURL* handle() const { return handle_; }

 private:
  const CurlLibrary& curl_;
  CURL* handle_;
};

}  // namespace

std::span<const FluxSource> flux_sources() { return sources; }

const FluxSource* find_flux_source(std::string_view name) {
  for (const FluxSource& source : sources) {
    if (source.name == name) return &source;
  }
  return nullptr;
}

bool is_https_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const char c = url[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != scheme[i]) return false;
  }
  // A host, and nothing a terminal or a header line would take for something else.
  const char host = url[scheme.size()];
  return host != '/' && std::none_of(url.begin(), url.end(),
                                     [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; });
}

std::string https_get(const std::string& url, const DownloadLimits& limits) {
  const CurlLibrary* curl = load_curl();
  if (curl == nullptr)
    throw DownloadFailed("no se encuentra libcurl (la da el paquete libcurl4 o libcurl3-gnutls de Debian)");

  Easy easy(*curl);
  Body body;
  body.max_bytes = limits.max_bytes;
  char detail[CURL_ERROR_SIZE] = {};
  easy.set(CURLOPT_ERRORBUFFER, detail);
  easy.set(CURLOPT_URL, url.c_str());
  // HTTPS only, also after a redirection, with the peer and its name checked.
  easy.set(CURLOPT_PROTOCOLS_STR, "https");
  easy.set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  easy.set(CURLOPT_FOLLOWLOCATION, 1L);
  easy.set(CURLOPT_MAXREDIRS, 5L);
  easy.set(CURLOPT_SSL_VERIFYPEER, 1L);
  easy.set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.ca_file.empty()) {
    // Those certificates alone, not the system's beside them.
    easy.set(CURLOPT_CAINFO, limits.ca_file.c_str());
    easy.set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  easy.set(CURLOPT_USERAGENT, limits.user_agent.c_str());
  easy.set(CURLOPT_ACCEPT_ENCODING, "");
  // No answer within the wait, or no byte within it once connected, ends the
  // transfer; so does a server that trickles for ten times as long.
  const long wait_s = std::max(limits.wait_s, 1);
  easy.set(CURLOPT_CONNECTTIMEOUT, wait_s);
  easy.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  easy.set(CURLOPT_LOW_SPEED_TIME, wait_s);
  easy.set(CURLOPT_TIMEOUT, wait_s * 10);
  easy.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  easy.set(CURLOPT_NOSIGNAL, 1L);
  easy.set(CURLOPT_WRITEFUNCTION, keep_body);
  easy.set(CURLOPT_WRITEDATA, &body);
  BodyEnd end;
  easy.set(CURLOPT_HEADERFUNCTION, note_header);
  easy.set(CURLOPT_HEADERDATA, &end);

  const CURLcode code = curl->easy_perform(easy.handle());
  if (code != CURLE_OK) throw DownloadFailed(cause_of(code, url, limits, body, detail, *curl));

  long status = 0;
  curl->easy_getinfo(easy.handle(), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) throw DownloadFailed("el servidor respondió HTTP " + std::to_string(status));
  char* type = nullptr;
  curl->easy_getinfo(easy.handle(), CURLINFO_CONTENT_TYPE, &type);
  if (starts_with_text_html(type) || looks_like_html(body.bytes))
    throw DownloadFailed("el servidor dio una página HTML en lugar de la tabla");
  // A body that ends where the connection closed is whole only if it ends
  // as the published tables do, with a line end. (libcurl itself finds a
  // body shorter than its length, a last chunk missing, an HTTP/2 stream
  // reset.)
  long version = 0;
  curl->easy_getinfo(easy.handle(), CURLINFO_HTTP_VERSION, &version);
  const bool ends_at_close =
      (version == CURL_HTTP_VERSION_1_0 || version == CURL_HTTP_VERSION_1_1) && !end.length_given && !end.chunked;
  if (ends_at_close && !body.bytes.empty() && body.bytes.back() != '\n' && body.bytes.back() != '\r')
    throw DownloadFailed("el fichero llegó cortado (" + std::to_string(body.bytes.size()) +
                         " bytes, sin fin de línea, sin longitud anunciada)");
  return std::move(body.bytes);
}

fluxfiles::FluxFile table_of(const FluxSource& source, std::string_view body) {
  if (body.empty()) throw DownloadFailed("el servidor no dio nada");
  fluxfiles::FluxFile table;
  try {
    table = fluxfiles::parse_flux_file(body);
  } catch (const fluxfiles::UnreadableLine& refused) {
    std::string line = refused.line();
    if (line.size() > 72) line = line.substr(0, 72) + "...";
    // What a server sent reaches the terminal only as plain characters.
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    }
    throw DownloadFailed("no es la tabla que se esperaba: línea " + std::to_string(refused.line_number()) +
                         " ilegible (" + refused.what() + "): " + line);
  }
  if (table.kind != source.kind)
    throw DownloadFailed("no es la tabla que se esperaba (" + fluxfiles::kind_description(source.kind) +
                         ") sino: " + fluxfiles::kind_description(table.kind));
  if (table.days.empty()) throw DownloadFailed("la tabla no trae ningún día con valor");
  return table;
}

}  // namespace soltraza::fluxdownload
