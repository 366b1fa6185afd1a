#include "core/download_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "core/free_name.hpp"
#include "core/gobject_ptr.hpp"

namespace vireo {
namespace {

Error io_error(const std::string& what, int error_number) {
  return Error{"Io", what + ": " + std::strerror(error_number)};
}

// Gives `from` the name `to` unless `to` exists; errno EEXIST when it does. renameat2 with
// RENAME_NOREPLACE where the file system has it, else a hard link (which fails on an existing name
// as well) and the unlink of the old name.
bool move_no_replace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

struct DirClose {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::string download_folder_for(const char* special, const std::string& home) {
  if (special != nullptr && *special != '\0') {
    GCharPtr canonical(g_canonicalize_filename(special, nullptr));
    GCharPtr canonical_home(g_canonicalize_filename(home.c_str(), nullptr));
    if (std::strcmp(canonical.get(), canonical_home.get()) != 0) return canonical.get();
  }
  GCharPtr fallback(g_build_filename(home.c_str(), "Downloads", nullptr));
  return fallback.get();
}

PartialDownload::PartialDownload(std::string folder, std::string name, std::string private_folder)
    : folder_(std::move(folder)), name_(std::move(name)), private_folder_(std::move(private_folder)) {
  GCharPtr path(g_build_filename(private_folder_.c_str(), name_.c_str(), nullptr));
  path_ = path.get();
}

PartialDownload::PartialDownload(PartialDownload&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      private_folder_(std::exchange(other.private_folder_, std::string())),
      path_(std::move(other.path_)) {}

PartialDownload::~PartialDownload() {
  remove_private_folder();
}

Result<PartialDownload> PartialDownload::create(const std::string& folder, const std::string& name) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return io_error("cannot create the download folder " + folder, errno);
  }
  GCharPtr pattern(g_build_filename(folder.c_str(), ".download-XXXXXX", nullptr));
  if (g_mkdtemp_full(pattern.get(), 0700) == nullptr) {
    return io_error("cannot write in the download folder " + folder, errno);
  }
  return PartialDownload(folder, single_file_name(name), pattern.get());
}

Result<std::string> PartialDownload::publish() {
  for (std::size_t n = 0; n <= kMaxNameNumber; ++n) {
    GCharPtr target(g_build_filename(folder_.c_str(), numbered_name(name_, n).c_str(), nullptr));
    if (move_no_replace(path_, target.get())) {
      remove_private_folder();
      return std::string(target.get());
    }
    if (errno != EEXIST) return io_error("cannot save " + name_ + " in " + folder_, errno);
  }
  return Error{"Io", "every name from " + name_ + " to " + numbered_name(name_, kMaxNameNumber) +
                         " is taken in " + folder_};
}

// Only this download's private folder is emptied: whatever the transfer left there (the file, and
// WebKit's own ".wkdownload" file beside it). A download that is cancelled may still be running in
// WebKit's network process, which can create its file between the emptying and the removal: the
// folder is emptied again then.
void PartialDownload::remove_private_folder() {
  if (private_folder_.empty()) return;
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (std::unique_ptr<DIR, DirClose> dir{opendir(private_folder_.c_str())}) {
      const int fd = dirfd(dir.get());
      while (const dirent* entry = readdir(dir.get())) {
        const std::string_view entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..") continue;
        unlinkat(fd, entry->d_name, 0);
      }
    }
    if (g_rmdir(private_folder_.c_str()) == 0 || errno != ENOTEMPTY) break;
  }
  private_folder_.clear();
}

}  // namespace vireo
