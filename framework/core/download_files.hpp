// The files of one download: the user's download folder, a private folder beside the final place
// that the transfer writes into, and the move of the finished file to the first free name. POSIX
// and GLib only. Main thread, like the downloads that use it.
#pragma once

#include <optional>
#include <string>

#include "vireo/result.hpp"

namespace vireo {

// The download folder from GLib's download directory (`special`, null when none is set) and the
// home folder: `special`, unless it is unset or the home folder itself, then "<home>/Downloads".
std::string download_folder_for(const char* special, const std::string& home);

// A download's private folder "<folder>/.download-XXXXXX" (mode 0700) and the file inside it that
// the transfer writes. Whatever is left inside it, and the folder itself, is removed when the object
// goes: a failed or cancelled download leaves nothing behind and touches nothing else.
class PartialDownload {
 public:
  // Creates `folder` if missing (mode 0700) and the private folder in it.
  static Result<PartialDownload> create(const std::string& folder, const std::string& name);
  PartialDownload(PartialDownload&& other) noexcept;
  PartialDownload& operator=(PartialDownload&&) = delete;
  PartialDownload(const PartialDownload&) = delete;
  ~PartialDownload();

  // Where the transfer writes.
  const std::string& path() const { return path_; }

  // Moves the finished file to the folder under its name, or the first numbered name that is free
  // (free_name.hpp), taken atomically: an existing file is never replaced, and two downloads at
  // once never get the same name. Returns the final path.
  Result<std::string> publish();

 private:
  PartialDownload(std::string folder, std::string name, std::string private_folder);
  void remove_private_folder();

  std::string folder_;
  std::string name_;
  std::string private_folder_;
  std::string path_;
};

}  // namespace vireo
