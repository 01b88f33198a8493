#pragma once
// The parts of the safe rewrite (file_ops.cpp) that the streamed rewrite
// (file_stream.cpp) shares: the links followed to the file replaced, the
// temporaries named beside it and the stale ones removed, the folder flushed,
// the test seam and the faults.
#include <filesystem>
#include <string>

#include "common/files/file_calls.h"
#include "common/text/fault.h"

namespace soltraza::files::rewrite {

// The fault for a failed system call on path (the file the user knows).
Fault fault_for(int error, const std::string& what, const std::filesystem::path& path);

// False, with errno set, when the test seam makes this call fail.
bool may_call(FileCall call, const std::filesystem::path& path);

// The file a write of path lands in: symbolic links followed to the end.
std::filesystem::path target_of(const std::filesystem::path& path);

// The folder of a path, "." for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& path);

// A name ".NAME.PID-N-R.tmp" for a temporary beside the target.
std::string temporary_name(const std::filesystem::path& target, unsigned attempt);

// Removes the temporaries of the target that killed writes left behind.
void remove_stale_temporaries(const std::filesystem::path& target);

// Flushes the folder's entries to the disk.
void sync_folder(const std::filesystem::path& folder);

}  // namespace soltraza::files::rewrite
