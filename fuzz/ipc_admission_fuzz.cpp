// IPC admission from the request's method, address and headers: whatever a page sends, a call is
// admitted only with this run's key, its command is the address path's decoding, a remote caller
// reaches nothing but the channel fetch, a dropped call's line never holds a key, and a decoded
// command path encodes back to a path that decodes to the same command.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>

#include "core/access_test.hpp"
#include "core/ipc_admission.hpp"
#include "percent_encode.hpp"
#include "property.hpp"
#include "vireo/app.hpp"
#include "vireo/glob.hpp"

namespace {

constexpr std::string_view kKey = "Xk3.n9-QzR&b1Lw^7yPe";

// An access table shaped like the application's: plug-in commands granted to the window "main" for
// local pages only, the application's own command, and no remote grant at all.
const vireo::AccessTable& application_table() {
  static const vireo::AccessTable table = [] {
    vireo::ResolvedAccess access;
    for (const char* key : {"plugin:app|version", "plugin:event|listen", "plugin:opener|open_url",
                            "plugin:window|title", "greet"}) {
      vireo::CommandGrant grant{
          std::nullopt, {vireo::GlobPattern::compile("main").value()}, {}, vireo::LocalContext{}};
      access.allowed_commands.insert(key, {std::move(grant)});
    }
    access.app_permissions_declared = true;
    return vireo::AccessTable(std::move(access));
  }();
  return table;
}

const vireo::OriginRules& rules() {
  static const vireo::OriginRules value{vireo::WebOrigin{"http", "127.0.0.1", 1420}};
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string method = input.ConsumeBool() ? "POST" : input.ConsumeRandomLengthString(8);
  const std::string path = input.ConsumeRandomLengthString(256);
  vireo::HeaderMap headers;
  const bool right_key = input.ConsumeBool();
  const std::string sent_key = right_key ? std::string(kKey) : input.ConsumeRandomLengthString(32);
  if (input.ConsumeBool()) headers.emplace_back(vireo::kInvokeKeyHeader, sent_key);
  const std::size_t extra = input.ConsumeIntegralInRange<std::size_t>(0, 6);
  static constexpr const char* kNames[] = {"Origin",      "origin",       "Vireo-Callback",
                                           "Vireo-Error", "Content-Type", "vireo-invoke-key"};
  for (std::size_t i = 0; i < extra; ++i) {
    const char* name = input.PickValueInArray(kNames);
    headers.emplace_back(name, input.ConsumeRandomLengthString(64));
  }
  const std::string window = input.ConsumeBool() ? "main" : input.ConsumeRandomLengthString(8);
  const auto source =
      std::make_shared<const vireo::WebviewIdentity>(vireo::WebviewIdentity{1, window, window});

  const vireo::IncomingRequest request{method, path, headers, source};
  const vireo::AdmissionContext context{kKey, rules(), application_table()};
  const vireo::Admission admission = vireo::decide_admission(request, context);

  const auto decoded = vireo::decode_command_path(path);
  if (decoded) {
    PROPERTY(vireo::is_valid_utf8(*decoded), "a decoded command is valid UTF-8");
    PROPERTY(decoded->size() <= vireo::kMaxCommandBytes, "a decoded command is within the limit");
    const auto again = vireo::decode_command_path("/" + fuzz::percent_encode_all(*decoded));
    PROPERTY(again && *again == *decoded, "encoding a command and decoding it gives it back: " + *decoded);
  }

  if (const auto* dropped = std::get_if<vireo::CallDropped>(&admission)) {
    PROPERTY(dropped->diagnostic.find(kKey) == std::string::npos, "a dropped call's line holds the key");
    const std::string* received = vireo::find_header(headers, vireo::kInvokeKeyHeader);
    PROPERTY(received == nullptr || *received != kKey, "the right key was dropped");
    // The line does not depend on the key received: the same request with another wrong key (or
    // none, when none came) gets the same line.
    vireo::HeaderMap other = headers;
    for (auto& [name, value] : other) {
      if (&value == received) value = "another wrong key";
    }
    const vireo::IncomingRequest other_request{method, path, other, source};
    const auto other_admission = vireo::decide_admission(other_request, context);
    const auto* other_dropped = std::get_if<vireo::CallDropped>(&other_admission);
    PROPERTY(other_dropped != nullptr && other_dropped->diagnostic == dropped->diagnostic,
             "a dropped call's line depends on the key received: " + dropped->diagnostic);
  }
  if (const auto* admitted = std::get_if<vireo::CallAdmitted>(&admission)) {
    PROPERTY(method == "POST", "admitted a method other than POST: " + method);
    const std::string* received = vireo::find_header(headers, vireo::kInvokeKeyHeader);
    PROPERTY(received != nullptr && *received == kKey, "admitted without this run's key");
    PROPERTY(decoded && *decoded == admitted->command, "the admitted command is not the path's decoding");
    PROPERTY(admitted->local_caller || admitted->command == vireo::kChannelFetchCommand,
             "a remote caller was admitted to " + admitted->command);
    if (admitted->command != vireo::kChannelFetchCommand) {
      PROPERTY(window == "main", "a window without a grant was admitted to " + admitted->command);
    }
  }
  return 0;
}
