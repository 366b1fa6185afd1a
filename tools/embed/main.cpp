// vireo_embed --input DIR --output FILE.cpp --header HEADER --function NAMESPACE::NAME
//
// Embeds every file under DIR: each as one Brotli stream under its absolute path ("/" + its path
// relative to DIR), the script hash of each ".js" file, and a perfect-hash index over the paths.
// The output is rewritten only when its text changes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "asset_table_writer.hpp"
#include "perfect_hash_builder.hpp"
#include "web_bundle.hpp"

namespace {

// Starts the fixed sequence of hash keys that the index search tries.
constexpr std::uint64_t kHashKeySeed = 0x766972656f2d6d61ULL;

int fail(const std::string& message) {
  std::fprintf(stderr, "vireo_embed: %s\n", message.c_str());
  return 1;
}

bool write_if_changed(const std::filesystem::path& file, const std::string& text) {
  {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream current;
    if (in && current << in.rdbuf() && current.str() == text) return true;
  }
  const std::filesystem::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, file, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  for (const char* required : {"--input", "--output", "--header", "--function"}) {
    if (!options.contains(required)) {
      return fail(std::string("missing ") + required +
                  " (usage: vireo_embed --input DIR --output FILE --header HEADER --function NAME)");
    }
  }

  auto bundle = vireo::embed::read_web_bundle(options["--input"]);
  if (!bundle) return fail(bundle.error().debug);
  std::vector<std::string> paths;
  for (const auto& file : bundle->files) paths.push_back(file.path);
  auto index = vireo::embed::build_perfect_hash(paths, kHashKeySeed);
  if (!index) return fail(index.error().debug);

  const std::string text = vireo::embed::write_asset_table(
      *bundle, *index, {options["--header"], options["--function"], options["--input"]});
  if (!write_if_changed(options["--output"], text)) return fail("cannot write " + options["--output"]);
  return 0;
}
