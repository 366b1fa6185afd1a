// Reading a JSON data file, refusing a key that an object gives twice (the JSON library would keep
// the last one silently).
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace manifest_gen {

// The whole file as bytes.
std::string read_file(const std::filesystem::path& path);

// The file's JSON value; a read error, a syntax error or a repeated key is a DefinitionError.
nlohmann::json read_json_file(const std::filesystem::path& path);

}  // namespace manifest_gen
