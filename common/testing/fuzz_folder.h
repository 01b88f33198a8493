#pragma once
// The scratch folder of a libFuzzer target: the files it reads are written
// there for every input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace soltraza::testing {

// A folder of this fuzzer process, made on the first call and removed when
// the fuzzer ends. One fuzzer to a program: the name of the first call holds.
inline const std::filesystem::path& fuzz_folder(const std::string& fuzzer) {
  static const std::filesystem::path made = [&fuzzer] {
    const auto f = std::filesystem::temp_directory_path() / (fuzzer + "." + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    // Removed again when the fuzzer ends (a name that outlives the statics).
    static const char* const name = strdup(f.c_str());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    });
    return f;
  }();
  return made;
}

// Writes the file with the bytes of the input, replacing what it held.
inline void write_fuzz_file(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace soltraza::testing
