#pragma once
// The JSON API of soltraza web: the command line's answers for a query,
// each parameter named as the command's option without its dashes.
//
//   /api/prevision  desde, hasta, fecha, actividad, largo, oeste-positivo,
//                   indicativo, bandas, dias, hora: soltraza prevision --json
//   /api/mapa       desde, fecha, hora, actividad, largo, oeste-positivo,
//                   indicativo, azimutal, plano, hasta: soltraza mapa --json
//   /api/mapa.png   the same and color, escala: the picture of mapa --png
//   /api/ahora      desde (QTH.DAT's by default), fecha, hora, actividad,
//                   banda, orden, oeste-positivo, indicativo: ahora --json
//   /api/buscar     q: the station the text stands for, the LATLONG records
//                   muf offers for it and how the search came to them
//   /api/actividad  WOLF (its activity and how old it is), the last days of
//                   VAL.FS and where the day's flux is published (the
//                   sources of soltraza flujo bajar)
//   /api/version    the version and what it answers
//
// A parameter the answer cannot be given with is status 400 and one line
// of JSON, {"error":"...","parametro":"..."}. The API reads the suite's
// files and writes none.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace soltraza::web {

struct Answer {
  int status = 200;
  std::string content_type;
  std::string body;
};

// The one-line JSON of an error; parameter empty when the error is of no
// parameter.
std::string error_json(std::string_view message, std::string_view parameter = {});
Answer error_answer(int status, std::string_view message, std::string_view parameter = {});

class Api {
 public:
  // The suite's files are read from data_folder.
  explicit Api(std::filesystem::path data_folder);
  ~Api();
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  // The answer for a path under /api/ and the raw query (the part after
  // "?"); nullopt when the path is none of the API's. Safe to call from
  // many threads at once.
  std::optional<Answer> answer(std::string_view path, std::string_view query);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace soltraza::web
