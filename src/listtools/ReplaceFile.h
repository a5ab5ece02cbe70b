#pragma once
// Writing a whole file so that a failure never leaves a half-written file behind.

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace kwq {

// Writes `bytes` to a new file in the target's folder, flushes it to disk and renames it
// over `target` (following a symbolic link to the file it names). On failure the
// temporary file is removed, the old file is left as it was, and the error is returned.
std::error_code ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes);

// The same for a writer that makes the file itself: `write` is given the path of a new,
// empty temporary file beside the target and fills it.
using FileWriter = std::function<std::error_code(const std::filesystem::path& temporary)>;
std::error_code ReplaceFileUsing(const std::filesystem::path& target, const FileWriter& write);

}  // namespace kwq
