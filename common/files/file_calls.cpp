/*
 * Keeps one process-wide hook that injected_error asks before a file call, and turns call kinds
 * into printable names.
 */
#include "common/files/file_calls.h"

#include <utility>

namespace soltraza::files {

namespace {
// Built on first use, so it is ready even during another file's static initialization.
FileCallHook& installed_hook() {
  static FileCallHook hook;
  return hook;
}
}  // namespace

std::string_view file_call_name(FileCall call) {
  switch (call) {
    case FileCall::list_folder: return "list_folder";
    case FileCall::open_read: return "open_read";
    case FileCall::read: return "read";
    case FileCall::create: return "create";
    case FileCall::write: return "write";
    case FileCall::sync: return "sync";
    case FileCall::close: return "close";
    case FileCall::rename: return "rename";
    case FileCall::remove: return "remove";
    case FileCall::sync_folder: return "sync_folder";
  }
  return "?";
}

// Takes no lock, so install the hook while no other thread makes file calls.
void set_file_call_hook(FileCallHook hook) { installed_hook() = std::move(hook); }

int injected_error(FileCall call, const std::filesystem::path& path) {
  const FileCallHook& hook = installed_hook();
  // Calling an empty std::function would throw, hence the test.
  return hook ? hook(call, path) : 0;
}

}  // namespace soltraza::files
