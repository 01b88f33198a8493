// soltraza estacion as a user runs it: the station of QTH.DAT set from a
// call and a position in each of its forms, compared byte for byte with what
// muf's personalisation writes when the same station is typed by hand; the
// stored station shown in both conventions; a failed write changing nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/headless_run.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs and the byte 0xA0 as they are on disk, which the byte-for-byte
// comparisons depend on. A file that cannot be opened reads as an empty string, not an error, so a
// missing file shows up as a mismatch against the expected text.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Owns one fresh directory for as long as it lives and removes it with its contents afterwards.
// Copying is deleted because two owners of one path would both remove it, the first of them while
// the other still used it.
class DataFolder {
 public:
  DataFolder() {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer; afterwards pattern
    // holds the real name.
    std::string pattern = (fs::temp_directory_path() / "soltraza-estacion-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~DataFolder() {
    // The error_code overload does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const { return read_bytes(path_ / name); }
  // Replaces any file of that name. The name may hold a subfolder, as in "QTH.BAK/kept", but that
  // folder must exist already. The temporary stream closes at the end of the statement, so the
  // bytes are written out before a program is started on them.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  // Sorted because directory_iterator promises no order. A subfolder counts as one name and is not
  // entered.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(path_)) all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
  // Takes args by value because the subcommand is put in front of them; an empty list therefore
  // runs plain "estacion", which shows the stored station.
  ProcessResult estacion(std::vector<std::string> args) const {
    args.insert(args.begin(), "estacion");
    return run_process(cli_program(), args, path_, {{"SOLTRAZA_DATA_DIR", path_.string()}});
  }

 private:
  fs::path path_;
};

// Longitudes here are west positive: ESPANA has 3.7, ALEMANIA, to the east, -10. The cases below
// take their positions and locality names from these lines, so a changed line changes their
// expected records too.
const std::string latlong =
    "DL,ALEMANIA,51,-10\r\nEA,ESPANA,40.4,3.7\r\nEA8,ISLAS CANARIAS,28.1,15.4\r\nK,ESTADOS UNIDOS,39,98\r\n"
    "ZZZ,FIN,0,0\r\n";
// The spare number 7 is kept by both writers.
const std::string old_station = "\"EA4XX\",\"MADRID\",40.4,3.7,7\r\n";
// Differs from old_station on purpose: QTH.BAK then tells whether the old QTH.DAT was moved into
// it or it was left alone.
const std::string old_backup = "\"EA4YY\",\"TOLEDO\",39.9,4,0\r\n";

void put_station_files(const DataFolder& data) {
  data.put("LATLONG", latlong);
  data.put("QTH.DAT", old_station);
  data.put("QTH.BAK", old_backup);
}

// Checks the result twice: against a literal record and against the file muf writes from the same
// starting files. The literal would catch a mistake that both programs shared.
TEST(Estacion, EachPositionFormWritesWhatMufWritesForTheStationTypedByHand) {
  struct Case {
    std::vector<std::string> args;
    std::string typed;   // call, locality, latitude and longitude (west positive) at muf's questions
    std::string record;  // the QTH.DAT both write
  };
  // A locator stands for the centre of its square. IN80dk: the square starts at 40 N, 4 W; d adds
  // 3 x 5' and k 10 x 2.5', and half a step more gives 40.4375 and -3.708333, stored as 3.708333.
  // LAT,LON is east positive unless --oeste-positivo is given, so 151.2 is stored as -151.2 but
  // 5.8 stays. A prefix or call brings its LATLONG name as locality unless --localidad replaces
  // it. DL50DA also has the shape of a locator, and --indicativo makes it a call.
  const std::vector<Case> cases = {
      {{"EA4ABC", "IN80dk", "--localidad", "Alcalá"},
       "EA4ABC\nAlcalá\n40.4375\n3.708333\n",
       "\"EA4ABC\",\"Alcal\xa0\",40.4375,3.708333,7\r\n"},
      {{"ea4abc", "in80"}, "EA4ABC\n\n40.5\n3\n", "\"EA4ABC\",\"\",40.5,3,7\r\n"},
      {{"VK2XX", "-33.9,151.2", "--localidad", "SIDNEY"},
       "VK2XX\nSIDNEY\n-33.9\n-151.2\n",
       "\"VK2XX\",\"SIDNEY\",-33.9,-151.2,7\r\n"},
      {{"EA1AA", "43.4, 5.8", "--oeste-positivo", "--localidad", "OVIEDO"},
       "EA1AA\nOVIEDO\n43.4\n5.8\n",
       "\"EA1AA\",\"OVIEDO\",43.4,5.8,7\r\n"},
      {{"EA8ABC", "EA8"}, "EA8ABC\nISLAS CANARIAS\n28.1\n15.4\n", "\"EA8ABC\",\"ISLAS CANARIAS\",28.1,15.4,7\r\n"},
      {{"EA8ABC", "EA8ABC", "--localidad", "LAS PALMAS"},
       "EA8ABC\nLAS PALMAS\n28.1\n15.4\n",
       "\"EA8ABC\",\"LAS PALMAS\",28.1,15.4,7\r\n"},
      {{"EA8/DL1ABC", "EA8/DL1ABC"},
       "EA8/DL1ABC\nISLAS CANARIAS\n28.1\n15.4\n",
       "\"EA8/DL1ABC\",\"ISLAS CANARIAS\",28.1,15.4,7\r\n"},
      {{"DL50DA", "DL50DA", "--indicativo"}, "DL50DA\nALEMANIA\n51\n-10\n", "\"DL50DA\",\"ALEMANIA\",51,-10,7\r\n"},
      {{"DL1ABC", "JN58td25"}, "DL1ABC\n\n48.14792\n-11.60417\n", "\"DL1ABC\",\"\",48.14792,-11.60417,7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new folder per case, so that no case starts from the station the one before it wrote.
    DataFolder data;
    put_station_files(data);
    const ProcessResult run = data.estacion(c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(data.file("QTH.DAT"), c.record);
    // The backup is now the station that was replaced; old_backup is gone.
    EXPECT_EQ(data.file("QTH.BAK"), old_station);

    // muf: the help screen, L, the station typed, S.
    testing::HeadlessSession muf("muf");
    // muf starts from the same three files, so the spare 7 and the backup can be compared as well.
    muf.put_file("LATLONG", latlong);
    muf.put_file("QTH.DAT", old_station);
    muf.put_file("QTH.BAK", old_backup);
    ASSERT_EQ(muf.run("IL" + c.typed + "<idle 3>S"), 0) << muf.error_output();
    EXPECT_EQ(data.file("QTH.DAT"), muf.file("QTH.DAT"));
    EXPECT_EQ(data.file("QTH.BAK"), muf.file("QTH.BAK"));
  }
}

TEST(Estacion, TheStoredStationInBothConventionsAndAsALocator) {
  struct Case {
    std::string record;
    std::string shown;
  };
  // The file keeps longitude west positive, so the two conventions differ in the sign of the
  // longitude alone. The locator is worked out from the numbers: for -33.9, 151.2 east, 331.2 / 20
  // gives Q, the remaining 11.2 / 2 gives 5, and 1.2 x 12 = 14.4 gives o; the latitude gives F, 6
  // and c in the same way. The third record shows that unquoted text and a missing fifth field are
  // accepted; the second, that an empty locality drops the slash.
  const std::vector<Case> cases = {
      {"\"EA4ABC\",\"Alcal\xa0\",40.4375,3.708333,0\r\n",
       "QTH.DAT: EA4ABC / Alcalá\n"
       "  latitud, longitud (norte y este positivos): 40.4375,-3.708333\n"
       "  latitud, longitud (norte y oeste positivos, como muf): 40.4375,3.708333\n"
       "  localizador: IN80dk\n"},
      {"\"VK2XX\",\"\",-33.9,-151.2,0\r\n",
       "QTH.DAT: VK2XX\n"
       "  latitud, longitud (norte y este positivos): -33.9,151.2\n"
       "  latitud, longitud (norte y oeste positivos, como muf): -33.9,-151.2\n"
       "  localizador: QF56oc\n"},
      {"EA,Madrid,40.4,3.7\r\n",
       "QTH.DAT: EA / Madrid\n"
       "  latitud, longitud (norte y este positivos): 40.4,-3.7\n"
       "  latitud, longitud (norte y oeste positivos, como muf): 40.4,3.7\n"
       "  localizador: IN80dj\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    DataFolder data;
    data.put("QTH.DAT", c.record);
    const ProcessResult run = data.estacion({});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.shown);
  }
  // With no QTH.DAT the status is 1, a failure to read, and not the 2 of a usage error.
  DataFolder empty;
  const ProcessResult none = empty.estacion({});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "soltraza estacion: no se pudo leer QTH.DAT en " + empty.path().string() + "\n");
}

TEST(Estacion, AWrittenStationIsShownAndTakenByPrevision) {
  DataFolder data;
  put_station_files(data);
  const ProcessResult run = data.estacion({"EA4ABC", "IN80dk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "QTH.DAT: EA4ABC\n"
            "  latitud, longitud (norte y este positivos): 40.4375,-3.708333\n"
            "  latitud, longitud (norte y oeste positivos, como muf): 40.4375,3.708333\n"
            "  localizador: IN80dk\n"
            "(el QTH.DAT anterior queda en QTH.BAK)\n");
  // "-" is that station wherever a station is asked.
  const ProcessResult from_stored =
      run_cli({"prevision", "-", "K", "--fecha", "2026-12-15", "--actividad", "100", "--csv"}, data.path(),
              {{"SOLTRAZA_DATA_DIR", data.path().string()}});
  // The same forecast asked by locator. The file holds the longitude rounded to 3.708333, so equal
  // rows also show that this rounding does not reach the printed numbers.
  const ProcessResult from_locator =
      run_cli({"prevision", "IN80dk", "K", "--fecha", "2026-12-15", "--actividad", "100", "--csv"}, data.path(),
              {{"SOLTRAZA_DATA_DIR", data.path().string()}});
  ASSERT_EQ(from_stored.status, 0) << from_stored.err;
  ASSERT_EQ(from_locator.status, 0) << from_locator.err;
  const auto rows = lines_of(from_stored.out), locator_rows = lines_of(from_locator.out);
  // One header row and 24 hours.
  ASSERT_EQ(rows.size(), 25u);
  ASSERT_EQ(locator_rows.size(), rows.size());
  // Every number of every hour is the same; only the column that names the
  // station differs.
  const auto header = fields_of(rows[0]);
  // The column is found by its heading, so moving it within the CSV does not break the test.
  const auto named = std::find(header.begin(), header.end(), "desde") - header.begin();
  for (std::size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    auto stored = fields_of(rows[i]), located = fields_of(locator_rows[i]);
    // The sizes are asserted before the rows are indexed below.
    ASSERT_EQ(stored.size(), header.size());
    ASSERT_EQ(located.size(), header.size());
    EXPECT_EQ(stored[static_cast<std::size_t>(named)], "EA4ABC");
    EXPECT_EQ(located[static_cast<std::size_t>(named)], "IN80dk");
    // With the name made equal, one comparison of the whole row covers the remaining columns.
    stored[static_cast<std::size_t>(named)] = located[static_cast<std::size_t>(named)];
    EXPECT_EQ(stored, located);
  }
}

TEST(Estacion, ABadArgumentIsAUsageErrorAndWritesNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;
  };
  // QQ9 and JN11zz end in the same message: z lies beyond the x that closes a locator's letters,
  // so JN11zz is looked up as a prefix, and LATLONG has neither. "-" is refused because it names
  // the very station that would be replaced. The tab in "a\tb" is printed as a space, which keeps
  // the message on one line.
  const std::vector<Case> cases = {
      {{"EA4ABC"}, 2, "falta la POSICION (localizador, LAT,LON o prefijo)"},
      {{"EA4ABC", "-"}, 2, "POSICION no puede ser - (es la estación de QTH.DAT)"},
      {{"EA4ABC", "QQ9"}, 2, "prefijo no encontrado en LATLONG: QQ9"},
      {{"EA4ABC", "JN11zz"}, 2, "prefijo no encontrado en LATLONG: JN11zz"},
      {{"EA4ABC", "95,3"}, 2, "latitud fuera de -89..89: 95,3"},
      {{"EA4ABC", "40,200"}, 2, "longitud fuera de -180..180: 40,200"},
      {{"EA4€", "IN80"}, 2, "indicativo con un carácter que QTH.DAT no puede guardar: EA4€"},
      {{"EA4ABC", "IN80", "--localidad", "a\tb"}, 2, "localidad con un carácter que QTH.DAT no puede guardar: a b"},
      {{"", "IN80"}, 2, "indicativo vacío"},
      {{"--localidad", "Madrid"}, 2, "--localidad va con INDICATIVO y POSICION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DataFolder data;
    // Real files are in place, so the comparisons below can show a write that should not have
    // happened.
    put_station_files(data);
    const ProcessResult run = data.estacion(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "soltraza estacion: " + c.line + "\n");
    EXPECT_EQ(data.file("QTH.DAT"), old_station);
    // An untouched backup shows that the refusal came before the old station was moved.
    EXPECT_EQ(data.file("QTH.BAK"), old_backup);
  }
}

TEST(Estacion, AFailedWriteLeavesBothFilesAsTheyWere) {
  // QTH.BAK is a folder that holds a file: the old station cannot become it.
  DataFolder data;
  data.put("LATLONG", latlong);
  data.put("QTH.DAT", old_station);
  // A file cannot be renamed onto a directory, and a directory with something in it cannot be
  // removed by a plain remove, so the step that makes the backup has to fail.
  fs::create_directory(data.path() / "QTH.BAK");
  data.put("QTH.BAK/kept", "kept");
  const ProcessResult run = data.estacion({"EA4ABC", "IN80dk"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "soltraza estacion: ERROR: NO SE PUDO GRABAR QTH.DAT\n");
  EXPECT_EQ(data.file("QTH.DAT"), old_station);
  EXPECT_EQ(data.file("QTH.BAK/kept"), "kept");
  // The exact list of names also fails on a temporary or lock file left behind.
  EXPECT_EQ(data.names(), (std::vector<std::string>{"LATLONG", "QTH.BAK", "QTH.DAT"}));
}

TEST(Estacion, AFullDiskLeavesBothFilesAsTheyWere) {
  // Making a mount namespace needs privileges that a build machine may not give, so a trial run
  // decides between testing and skipping.
  if (run_command_line({"/usr/bin/unshare", "-m", "true"}).status != 0)
    GTEST_SKIP() << "unshare cannot make a mount namespace here for a small file system of the test's own";
  // In a mount namespace of its own, a file system of 64 KiB filled to the
  // last byte holds the files; what is left in it is copied out.
  DataFolder data, out;
  put_station_files(data);
  // The status file is written when the program fails, and that "||" also keeps set -e from ending
  // the script. cat stops when the disk is full, hence its "|| true". fill is removed before the
  // copy so that it is not among the kept files, and the second pattern picks up hidden names, so
  // a leftover dot file would be seen. The closing true gives status 0 even when that pattern
  // matches nothing.
  const std::string script =
      "set -e; d=\"$1\"; o=\"$2\"; mount -t tmpfs -o size=64k soltraza-full \"$d\"; "
      "printf '%s' \"$3\" > \"$d/LATLONG\"; printf '%s' \"$4\" > \"$d/QTH.DAT\"; "
      "printf '%s' \"$5\" > \"$d/QTH.BAK\"; cat /dev/zero > \"$d/fill\" 2>/dev/null || true; shift 5; "
      "SOLTRAZA_DATA_DIR=\"$d\" \"$@\" estacion EA4ABC IN80dk > \"$o/out\" 2> \"$o/err\" || echo $? > \"$o/status\"; "
      "rm \"$d/fill\"; for f in \"$d\"/* \"$d\"/.[!.]*; do [ -e \"$f\" ] && cp \"$f\" \"$o/kept-${f##*/}\"; done; true";
  // The "sh" after the script is its $0; the two folders and the three file contents become $1 to
  // $5. Passed as arguments, the quotes and CR LF of the records need no escaping in the script.
  std::vector<std::string> command = {
      "/usr/bin/unshare",  "-m",    "sh",        "-c",      script, "sh", data.path().string(),
      out.path().string(), latlong, old_station, old_backup};
  // The command that starts the program may be several words; after "shift 5" they are what "$@"
  // holds.
  for (const std::string& word : testing::program_command(cli_program())) command.push_back(word);
  const ProcessResult run = run_command_line(command);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(out.file("status"), "1\n");
  EXPECT_EQ(out.file("err"), "soltraza estacion: ERROR: NO SE PUDO GRABAR QTH.DAT\n");
  EXPECT_EQ(out.file("kept-QTH.DAT"), old_station);
  EXPECT_EQ(out.file("kept-QTH.BAK"), old_backup);
  // The exact list again: a temporary file left on the full disk would appear here as one more
  // kept- name.
  EXPECT_EQ(out.names(),
            (std::vector<std::string>{"err", "kept-LATLONG", "kept-QTH.BAK", "kept-QTH.DAT", "out", "status"}));
}

}  // namespace
}  // namespace soltraza::cli_test
