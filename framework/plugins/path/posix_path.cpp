/*
 * Implements text-only POSIX path operations with no file system access. fold_segments does the
 * shared work: it splits on "/" and drops empty and "." segments. It also cancels ".." against the
 * previous segment. normalize, join and resolve build a combined text, fold it, and then restore
 * the leading "/" and, for normalize, the trailing "/". dirname, basename and extname only look at
 * the last segment.
 */
#include "plugins/path/posix_path.hpp"

#include <vector>

namespace vireo::posix_path {
namespace {

// The segments of `path` with "" and "." left out and ".." folded; ".." that climbs above the
// start is kept only when `keep_above_start` (relative paths).
std::string fold_segments(std::string_view path, bool keep_above_start) {
  // For example, "a/../../b" in a relative path gives "../b": the first ".." cancels "a", and the
  // second is kept. In an absolute path the second ".." is dropped, giving "b".
  std::vector<std::string_view> kept;
  std::size_t at = 0;
  // The condition uses "<=" so the segment after the last "/" is still read. Setting at to end + 1
  // past the end then stops the loop.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(at, end - at);
    at = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // A ".." cannot cancel a kept "..", so "../.." stays "../.." in relative paths.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (keep_above_start) {
        kept.push_back(segment);
      }
      continue;
    }
    kept.push_back(segment);
  }
  std::string out;
  for (std::string_view segment : kept) {
    if (!out.empty()) out.push_back('/');
    out.append(segment);
  }
  return out;
}

// `path` without its trailing "/" (all of them).
std::string_view without_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string_view last_segment(std::string_view path) {
  path = without_trailing_slashes(path);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path) {
  // An empty path normalizes to ".", the current directory.
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing_slash = path.back() == '/';
  std::string body = fold_segments(path, !absolute);
  if (body.empty()) {
    if (absolute) return "/";
    // A relative path that folds to nothing keeps its trailing slash as "./", so "a/../" gives
    // "./".
    return trailing_slash ? "./" : ".";
  }
  if (trailing_slash) body.push_back('/');
  // For example, "/a/./b/../c/" folds to "a/c" and comes back as "/a/c/".
  return absolute ? "/" + body : body;
}

std::string join(std::span<const std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) {
    // Empty parts are skipped. A later absolute part does not restart the path: "a", "/b" joins to
    // "a//b", which normalizes to "a/b".
    if (part.empty()) continue;
    if (!joined.empty()) joined.push_back('/');
    joined.append(part);
  }
  // If every part is empty, the result is "." and is not passed to normalize.
  return joined.empty() ? "." : normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view current_directory) {
  std::string combined;
  bool absolute = false;
  // Right to left, until a part is absolute; the current directory is the last resort.
  for (std::size_t i = parts.size() + 1; i-- > 0 && !absolute;) {
    const std::string_view part = i == 0 ? current_directory : std::string_view(parts[i - 1]);
    if (part.empty()) continue;
    combined.insert(0, std::string(part) + "/");
    absolute = is_absolute(part);
  }
  // The trailing "/" added to each part is removed by folding, so the result never ends in "/"
  // unless it is the root.
  const std::string body = fold_segments(combined, !absolute);
  if (absolute) return "/" + body;
  // If current_directory is also relative, the result stays relative, or "." if nothing is left.
  return body.empty() ? "." : body;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const std::string_view trimmed = without_trailing_slashes(path);
  const std::size_t slash = trimmed.rfind('/');
  // Trailing slashes are trimmed first, so "/a/" has its slash at position 0, and "//" trims to
  // nothing and gives "/".
  if (slash == std::string_view::npos) return absolute ? "/" : ".";
  const std::string_view parent = without_trailing_slashes(trimmed.substr(0, slash));
  // A parent consisting only of slashes, as in "/a" or "//a", is the root.
  if (parent.empty()) return "/";
  return std::string(parent);
}

std::string basename(std::string_view path, std::string_view suffix) {
  std::string_view base = last_segment(path);
  // The suffix is removed only when the base is strictly longer, so basename(".txt", ".txt") stays
  // ".txt".
  if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) {
    base.remove_suffix(suffix.size());
  }
  return std::string(base);
}

std::string extname(std::string_view path) {
  const std::string_view base = last_segment(path);
  // Without this check, rfind would find the second dot of ".." and answer ".".
  if (base == "..") return "";
  const std::size_t dot = base.rfind('.');
  // A leading dot starts a hidden name and is not an extension: ".bashrc" gives "". For "a.tar.gz"
  // the last dot gives ".gz".
  if (dot == std::string_view::npos || dot == 0) return "";
  return std::string(base.substr(dot));
}

}  // namespace vireo::posix_path
