// Start-up: the framework's builder, the opener plug-in, the command router, the manifest built on
// its own thread, the build, and the run until the last window closes.
#include "lib.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "embedded_assets.hpp"
#include "route_command.hpp"
#include "velmora/build_manifest.hpp"
#include "vireo/app.hpp"
#include "vireo/fatal.hpp"
#include "vireo/plugins/opener.hpp"
#include "vireo/thread_name.hpp"

namespace velmora {
namespace {

constexpr char kContextThreadName[] = "generated vireo context creation";
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Where the context-creation thread leaves the manifest for the main thread. The thread writes the
// result once, before it lets go of its reference; the main thread reads it only after the join.
struct ManifestResultSlot {
  std::optional<vireo::ApplicationManifest> result;
};

// What the context-creation thread captures, in order.
struct ContextThreadCaptures {
  vireo::EmbeddedAssetMap assets;
  std::shared_ptr<ManifestResultSlot> slot;
};

void* context_thread_main(void* raw) {
  std::unique_ptr<ContextThreadCaptures> captures(static_cast<ContextThreadCaptures*>(raw));
  vireo::set_current_thread_name(kContextThreadName);
  captures->slot->result = build_application_manifest(captures->assets);
  captures.reset();  // lets go of the slot
  return nullptr;
}

// The kind of a system error, as its debug text names it.
const char* error_kind(int code) {
  switch (code) {
    case EAGAIN:
      return "WouldBlock";
    case ENOMEM:
      return "OutOfMemory";
    case EPERM:
      return "PermissionDenied";
    case EINVAL:
      return "InvalidInput";
    default:
      return "Uncategorized";
  }
}

std::string os_error_debug(int code) {
  return "Os { code: " + std::to_string(code) + ", kind: " + error_kind(code) + ", message: \"" +
         std::strerror(code) + "\" }";
}

vireo::ApplicationManifest build_manifest_on_context_thread() {
  auto slot = std::make_shared<ManifestResultSlot>();
  auto captures = std::make_unique<ContextThreadCaptures>(ContextThreadCaptures{embedded_asset_map(), slot});

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  const int failure = pthread_create(&thread, &attributes, context_thread_main, captures.get());
  pthread_attr_destroy(&attributes);
  if (failure != 0) {
    captures.reset();
    slot.reset();
    vireo::fatal_stop("unable to create thread with 8MiB stack: " + os_error_debug(failure));
  }
  captures.release();  // now owned by the thread
  pthread_join(thread, nullptr);

  if (slot.use_count() != 1 || !slot->result) {
    vireo::fatal_stop("the context-creation thread ended without a manifest");
  }
  vireo::ApplicationManifest manifest = std::move(*slot->result);
  slot->result.reset();
  return manifest;
}

}  // namespace

void run_application() {
  vireo::Builder builder;
  builder.plugin(vireo::opener::create_plugin());
  builder.command_router(std::make_unique<RouteCommand>());
  vireo::ApplicationManifest manifest = build_manifest_on_context_thread();

  auto app = vireo::build(std::move(builder), std::move(manifest));
  if (!app) vireo::fatal_stop("error while running vireo application: " + app.error().debug);
  const int code = app->run();
  std::fflush(stdout);
  ::_exit(code);
}

}  // namespace velmora
