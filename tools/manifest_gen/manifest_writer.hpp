// Writes the C++ source of velmora::build_application_manifest from the checked data.
#pragma once

#include <string>
#include <vector>

#include "config_model.hpp"
#include "permission_definitions.hpp"

namespace manifest_gen {

struct ManifestSources {
  const ConfigModel& config;
  const Definitions& definitions;
  const ResolvedGrants& grants;
  const std::vector<std::string>& page_api_scripts;  // the scripts' texts, in order
};

std::string write_manifest_source(const ManifestSources& sources);

}  // namespace manifest_gen
