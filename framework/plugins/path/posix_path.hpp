// POSIX path texts, worked on as strings: nothing here touches the file system, and every result
// depends on the arguments alone (resolve takes the current directory as an argument). The rules
// are those of Node.js's path.posix, which page authors already know:
//
//   normalize("")          "."       normalize("a//b/")     "a/b/"    normalize("a/../../b") "../b"
//   normalize("/..")       "/"       normalize("./")        "./"      normalize("a/..")      "."
//   join()                 "."       join("a", "", "/b/")   "a/b/"    join("/", "..")        "/"
//   resolve("a", "/b", "c") "/b/c"   resolve("/a/b/", "..") "/a"      resolve() the current directory
//   dirname("")            "."       dirname("/")           "/"       dirname("a/b//")       "a"
//   dirname("a")           "."       dirname("//a")         "/"       dirname("../a")        ".."
//   basename("/")          ""        basename("a/b/")       "b"       basename("x.js", ".js") "x"
//   basename(".js", ".js") ".js"     extname(".bashrc")     ""        extname("a.tar.gz")    ".gz"
//   extname("a.")          "."       extname("..")          ""        extname("a.b/")        ".b"
//
// "//" at the start of a path is one root, like "/" (POSIX leaves it to the system; Linux treats
// it as "/").
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vireo::posix_path {

// True when the path starts with "/".
bool is_absolute(std::string_view path);

// Removes empty and "." segments and folds ".." into the segment before it; ".." above the root of
// an absolute path is dropped, above the start of a relative one kept. A trailing "/" is kept. The
// empty path is ".".
std::string normalize(std::string_view path);

// The non-empty parts joined with "/" and normalized; "." when there are none.
std::string join(std::span<const std::string> parts);

// The absolute path that the parts name, read right to left until one is absolute, with
// `current_directory` in front when none is; normalized, without a trailing "/" (but for "/").
std::string resolve(std::span<const std::string> parts, std::string_view current_directory);

// The path without its last segment and the "/" before it; trailing "/" are ignored. "." when no
// directory is left, "/" for the root.
std::string dirname(std::string_view path);

// The last segment, trailing "/" ignored; `suffix` is removed from its end when it ends with it
// and is longer than it.
std::string basename(std::string_view path, std::string_view suffix = {});

// The last segment's text from its last "." on; "" when the segment has no ".", when its only "."
// is its first character, and for "..".
std::string extname(std::string_view path);

}  // namespace vireo::posix_path
