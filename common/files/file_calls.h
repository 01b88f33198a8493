#pragma once
// The system calls through which the suite reads and rewrites its files, and
// a seam for tests: a hook consulted before each call can make that call fail
// with an error number of its choice, or stop the process right there, so
// that the state of the files after a failure or a kill at any call can be
// checked. Without a hook every call is simply made.
#include <filesystem>
#include <functional>
#include <string_view>

namespace soltraza::files {

enum class FileCall {
  list_folder,  // a folder's names listed, to find a name without case
  open_read,    // a file opened for reading
  read,         // one piece of it read
  create,       // a temporary file created beside the file it will replace
  write,        // its bytes written
  sync,         // its bytes flushed to the disk
  close,        // it closed
  rename,       // a temporary file renamed over its target
  remove,       // a file removed (a failed write's temporary, a stale one)
  sync_folder,  // the folder's entries flushed to the disk
};

std::string_view file_call_name(FileCall call);

// Called before each call with the path it touches; returns 0 to let the call
// be made, or the error number the call then fails with (without being made).
using FileCallHook = std::function<int(FileCall call, const std::filesystem::path& path)>;

// Installs the hook for the whole process (an empty one removes it).
void set_file_call_hook(FileCallHook hook);

// The error number the hook gives for this call, 0 without a hook.
int injected_error(FileCall call, const std::filesystem::path& path);

}  // namespace soltraza::files
