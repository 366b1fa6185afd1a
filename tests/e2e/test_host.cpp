// A small program linked with Vireo for end-to-end tests: one window "main" (or the label given) on
// the address given, with the framework's builder defaults and a test command router.
//
//   vireo_test_host <url> [--label <label>] [--title <title>]
//
// It prints "invoke-key-length <n>" at start so tests can check the bridge without reading the key.
#include <cstdio>
#include <cstring>
#include <string>

#include "vireo/app.hpp"
#include "vireo/fatal.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <url> [--label <label>] [--title <title>]\n", argv[0]);
    return 2;
  }
  vireo::WindowSettings window;
  const std::string url = argv[1];
  const bool external = url.find("://") != std::string::npos && url.rfind("vireo://", 0) != 0;
  window.url = external ? vireo::WindowUrl{vireo::WindowUrl::Kind::External, url}
                        : vireo::WindowUrl{vireo::WindowUrl::Kind::App,
                                           url.rfind("vireo://localhost/", 0) == 0 ? url.substr(18) : url};
  window.title = "Vireo Test Host";
  window.width = 1280;
  window.height = 800;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--label") == 0) window.label = argv[i + 1];
    if (std::strcmp(argv[i], "--title") == 0) window.title = argv[i + 1];
  }

  vireo::ApplicationManifest manifest;
  manifest.configuration.identifier = "dev.vireo.testhost";
  manifest.configuration.product_name = "Vireo Test Host";
  manifest.configuration.windows.push_back(window);
  manifest.assets = std::make_shared<vireo::EmbeddedAssetSource>(vireo::EmbeddedAssetMap{});

  vireo::Builder builder;
  std::printf("invoke-key-length %zu\n", builder.invoke_key().size());
  std::fflush(stdout);
  auto app = vireo::build(std::move(builder), std::move(manifest));
  if (!app) vireo::fatal_stop("error while running vireo application: " + app.error().debug);
  return app->run();
}
