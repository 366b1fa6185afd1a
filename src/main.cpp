#include "lib.hpp"
#include "vireo/standard_descriptors.hpp"

int main() {
  // Before anything opens a file: a closed standard descriptor would otherwise be taken by the next
  // file opened, and standard error lines would go into it.
  vireo::open_missing_standard_descriptors();
  velmora::run_application();
}
