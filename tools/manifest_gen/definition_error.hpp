// The one error of the manifest generator: bad input data. Its text names the file and the value.
#pragma once

#include <stdexcept>
#include <string>

namespace manifest_gen {

class DefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace manifest_gen
