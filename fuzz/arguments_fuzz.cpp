// The argument reader: a call's body as the transport hands it over (any content type, any bytes),
// then every typed read a command handler can make. A JSON body re-serialises to the same value, a
// binary body is kept byte for byte, a typed read gives exactly the member's value or the argument
// error in its one form, and a float's shortest text reads back to the same number.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/argument_lists.hpp"
#include "core/command_arguments.hpp"
#include "core/ipc_admission.hpp"
#include "property.hpp"

namespace {

// The command name is passed both to parse_argument_body and into every expected error prefix, so
// the two must stay the same text.
constexpr std::string_view kCommand = "greet";

// A failed read must be a JSON string that starts with the prefix naming key and command. A
// successful read needs the member to exist, and for the listed types it must equal the result.
// Any other T is only checked for the member being present.
template <class T>
void check_read(const vireo::ArgumentRequest& request, const nlohmann::json* member) {
  const auto result = vireo::read_argument<T>(request);
  const std::string prefix =
      "invalid args `" + std::string(request.key) + "` for command `" + std::string(kCommand) + "`: ";
  if (!result) {
    const auto& error = result.error();
    PROPERTY(error.is_string() && error.template get<std::string>().starts_with(prefix),
             "an argument error in another form: " + error.dump());
    return;
  }
  PROPERTY(member != nullptr, "a read succeeded without the member");
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
    PROPERTY(*member == nlohmann::json(*result), "a read value differs from the member: " + member->dump());
  } else if constexpr (std::is_integral_v<T>) {
    PROPERTY(member->is_number_integer() && *member == nlohmann::json(*result),
             "an integer read differs from the member: " + member->dump());
  } else if constexpr (std::is_same_v<T, double>) {
    // Compared as numbers, so an integer member 3 read as the double 3.0 passes.
    PROPERTY(member->is_number() && member->get<double>() == *result,
             "a number read differs: " + member->dump());
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    PROPERTY(*member == nlohmann::json(*result), "a text list differs from the member: " + member->dump());
  } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
    // The lengths must match, then each element must be an integer equal to its byte. A member [1,
    // 256] fails, because no byte read can equal 256.
    PROPERTY(member->is_array() && member->size() == result->size(),
             "a byte list differs: " + member->dump());
    for (std::size_t i = 0; i < result->size(); ++i) {
      PROPERTY((*member)[i].is_number_integer() && (*member)[i].get<std::int64_t>() == (*result)[i],
               "a byte differs: " + member->dump());
    }
  }
}

void check_float_text(double value) {
  // NaN and the infinities are skipped; NaN would never compare equal to its own read-back.
  if (!std::isfinite(value)) return;
  const std::string text = vireo::shortest_float_text(value);
  // The text must be positional with a point, for example 1e20 written out in digits rather than
  // with an exponent, and strtod must give back the exact double.
  PROPERTY(text.find('e') == std::string::npos && text.find('.') != std::string::npos,
           "a float text not written out positionally: " + text);
  PROPERTY(std::strtod(text.c_str(), nullptr) == value, "a float text does not read back: " + text);
}

// Recurses through arrays and objects so that every float leaf of the body is checked.
void visit_floats(const nlohmann::json& value) {
  if (value.is_number_float()) check_float_text(value.get<double>());
  if (value.is_structured()) {
    for (const auto& item : value) visit_floats(item);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is consumed in a fixed order: content type, then a double only when at least 8 bytes
  // remain, then the rest as the body. Reordering changes what every corpus input means.
  FuzzedDataProvider input(data, size);
  // The empty entry stands for no Content-Type header; the mixed-case entry with a parameter
  // exercises case and parameter handling.
  static constexpr const char* kTypes[] = {"", "application/json", "application/octet-stream",
                                           "Application/JSON; charset=utf-8", "text/plain"};
  vireo::HeaderMap headers;
  if (const std::string type = input.PickValueInArray(kTypes); !type.empty())
    headers.emplace_back("Content-Type", type);
  if (input.remaining_bytes() >= sizeof(double)) {
    check_float_text(input.ConsumeFloatingPoint<double>());
  }
  const std::vector<std::uint8_t> body = input.ConsumeRemainingBytes<std::uint8_t>();
  auto parsed = vireo::parse_argument_body(headers, body, kCommand);
  if (!parsed) {
    // Any rejection of a body must be a client error in 400..499.
    PROPERTY(parsed.error().status >= 400 && parsed.error().status < 500, "a rejection that is not a 4xx");
    return 0;
  }
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&*parsed)) {
    PROPERTY(*bytes == body, "a binary body was not kept as sent");
  }

  const vireo::CommandMessage message{nullptr, headers, std::string(kCommand), std::move(parsed).value()};
  // Grants are left without a value for every read.
  const std::optional<std::vector<vireo::CommandGrant>> grants;
  const auto* json = std::get_if<nlohmann::json>(&message.body);
  if (json != nullptr) {
    // Parsed without exceptions; a failed parse gives a discarded value, which fails the equality.
    const auto again = nlohmann::json::parse(json->dump(), nullptr, false);
    PROPERTY(again == *json, "a JSON body does not re-serialise to itself: " + json->dump());
    visit_floats(*json);
  }
  // A member is found only when the body is a JSON object; otherwise every read runs with a null
  // member and must fail in the one error form.
  for (const char* key : {"name", "value", "items", ""}) {
    const vireo::ArgumentRequest request{kCommand, key, message, grants, std::nullopt};
    const nlohmann::json* member = nullptr;
    if (json != nullptr && json->is_object()) {
      if (const auto it = json->find(key); it != json->end()) member = &*it;
    }
    check_read<std::string>(request, member);
    check_read<bool>(request, member);
    check_read<std::int32_t>(request, member);
    check_read<std::uint32_t>(request, member);
    check_read<std::int64_t>(request, member);
    check_read<std::uint64_t>(request, member);
    check_read<double>(request, member);
    check_read<std::vector<std::string>>(request, member);
    check_read<std::vector<std::uint8_t>>(request, member);
    // A present value must equal the member, and an empty one means the member is absent or null;
    // a failed optional read is left unchecked.
    const auto optional = vireo::read_argument<std::optional<std::string>>(request);
    if (optional && *optional)
      PROPERTY(member != nullptr && *member == nlohmann::json(**optional), "an optional read differs");
    if (optional && !*optional)
      PROPERTY(member == nullptr || member->is_null(), "an optional read lost a value");
  }
  return 0;
}
