// The typed argument reader that plug-ins share with the router, the float text of argument
// errors, JSON string escaping, and the single-use replier.
#include "core/command_arguments.hpp"

#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

using command_test::AnswerLog;
using command_test::make_call;

// Holds one call to plugin:window|set_size whose body is the given JSON or byte payload, with no
// grants. request pairs one key with that message for the reader.
struct Body {
  vireo::CommandMessage message;
  std::optional<std::vector<vireo::CommandGrant>> grants;
  explicit Body(vireo::ArgumentBody body) : message{nullptr, {}, "plugin:window|set_size", std::move(body)} {}
  vireo::ArgumentRequest request(std::string_view key) const {
    return {"set_size", key, message, grants, "window"};
  }
};

// Reads `key` from `json` as T and gives the error text, or "" on success.
template <class T>
std::string error_of(const char* json, std::string_view key = "v") {
  Body body(nlohmann::json::parse(json));
  auto result = vireo::read_argument<T>(body.request(key));
  // The error is read as a JSON string, so the comparison works on its plain text.
  return result ? "" : result.error().template get<std::string>();
}

// Every argument error starts with this prefix, which names the key v and the command set_size.
std::string wrapped(std::string_view inner) {
  return "invalid args `v` for command `set_size`: " + std::string(inner);
}

TEST(ReadArgument, ConvertsEachSupportedType) {
  Body body(nlohmann::json::parse(
      R"({"s": "text", "b": true, "i": -3, "u": 4000000000, "d": 2, "big": 9007199254740993, "n": null})"));
  EXPECT_EQ(*vireo::read_argument<std::string>(body.request("s")), "text");
  EXPECT_EQ(*vireo::read_argument<std::string_view>(body.request("s")), "text");
  EXPECT_EQ(*vireo::read_argument<bool>(body.request("b")), true);
  EXPECT_EQ(*vireo::read_argument<std::int32_t>(body.request("i")), -3);
  EXPECT_EQ(*vireo::read_argument<std::int64_t>(body.request("i")), -3);
  EXPECT_EQ(*vireo::read_argument<std::uint32_t>(body.request("u")), 4000000000u);
  EXPECT_EQ(*vireo::read_argument<std::uint64_t>(body.request("big")), 9007199254740993u);
  EXPECT_EQ(*vireo::read_argument<double>(body.request("d")), 2.0);
  EXPECT_EQ(*vireo::read_argument<std::optional<bool>>(body.request("b")), std::optional<bool>(true));
  // A null value and an absent key both read as an empty optional.
  EXPECT_EQ(*vireo::read_argument<std::optional<bool>>(body.request("n")), std::nullopt);
  EXPECT_EQ(*vireo::read_argument<std::optional<bool>>(body.request("absent")), std::nullopt);
}

TEST(ReadArgument, MismatchesCarryTheWrapperAndTheExpectedKind) {
  EXPECT_EQ(error_of<std::string>(R"({"v": 5})"), wrapped("invalid type: integer `5`, expected a string"));
  EXPECT_EQ(error_of<bool>(R"({"v": "yes"})"), wrapped("invalid type: string \"yes\", expected a boolean"));
  // A number of the right kind but out of range gives "invalid value". 4294967296 is 2^32, one
  // past u32, and 2147483648 is one past i32.
  EXPECT_EQ(error_of<std::uint32_t>(R"({"v": -1})"), wrapped("invalid value: integer `-1`, expected u32"));
  EXPECT_EQ(error_of<std::uint32_t>(R"({"v": 4294967296})"),
            wrapped("invalid value: integer `4294967296`, expected u32"));
  EXPECT_EQ(error_of<std::int32_t>(R"({"v": 2147483648})"),
            wrapped("invalid value: integer `2147483648`, expected i32"));
  EXPECT_EQ(error_of<std::int64_t>(R"({"v": 9223372036854775808})"),
            wrapped("invalid value: integer `9223372036854775808`, expected i64"));
  EXPECT_EQ(error_of<std::uint64_t>(R"({"v": 1.5})"),
            wrapped("invalid type: floating point `1.5`, expected u64"));
  EXPECT_EQ(error_of<double>(R"({"v": [1]})"), wrapped("invalid type: sequence, expected f64"));
  // When the value is present but of the wrong kind, an optional reports the expectation of its
  // inner type.
  EXPECT_EQ(error_of<std::optional<std::string>>(R"({"v": {}})"),
            wrapped("invalid type: map, expected a string"));
  EXPECT_EQ(error_of<std::string>(R"({})"), wrapped("command set_size missing required key v"));
}

TEST(ReadArgument, OptionalArgumentsStillRefuseABytesPayload) {
  // A byte payload has no keys, so even an optional argument fails instead of reading as absent.
  Body body(std::vector<std::uint8_t>{1, 2});
  auto result = vireo::read_argument<std::optional<std::string>>(body.request("v"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            wrapped("command set_size expected a value for key v but the IPC call used a bytes payload"));
}

TEST(ShortestFloatText, ShortestRoundTripDigitsWithoutExponent) {
  const std::pair<double, std::string> table[] = {
      {2e3, "2000.0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {-0.0, "-0.0"},
      {1e21, "1000000000000000000000.0"},
      {1e300, ("1" + std::string(300, '0') + ".0")},
      {123456789012345680000.0, "123456789012345680000.0"},
      {1e-7, "0.0000001"},
      {5e-324, ("0." + std::string(323, '0') + "5")},
      {-2.5e-3, "-0.0025"},
      {0.30000000000000004, "0.30000000000000004"},
      {1.7976931348623157e308, ("17976931348623157" + std::string(292, '0') + ".0")},
  };
  for (const auto& [value, text] : table) {
    const std::string written = vireo::shortest_float_text(value);
    EXPECT_EQ(written, text);
    // Every text must parse back to the very same double. Whole values gain ".0", and 5e-324, the
    // smallest subnormal, is written out in full with no exponent.
    EXPECT_EQ(std::strtod(written.c_str(), nullptr), value) << written;
  }
}

TEST(JsonStringText, EscapesAsRfc8259Requires) {
  EXPECT_EQ(vireo::json_string_text("plain"), "\"plain\"");
  EXPECT_EQ(vireo::json_string_text("\"\\/"), R"("\"\\/")");
  EXPECT_EQ(vireo::json_string_text(std::string("\0\x01\b\f\n\r\t\x1f", 8)),
            R"("\u0000\u0001\b\f\n\r\t\u001f")");
  EXPECT_EQ(vireo::json_string_text("Zoë"), "\"Zoë\"");
  // An invalid byte becomes U+FFFD (bytes EF BF BD), while valid UTF-8 such as ë passes through
  // unchanged.
  EXPECT_EQ(vireo::json_string_text("bad \xff byte"), "\"bad \xEF\xBF\xBD byte\"");
}

TEST(CommandReplier, OnlyTheFirstOfConcurrentAnswersIsDelivered) {
  AnswerLog log;
  const auto replier = log.replier("c");
  std::atomic<bool> go = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // All eight threads spin on go, so their answers race as closely as the scheduler allows.
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      vireo::respond_with_result(replier, std::to_string(i));
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  // Whichever thread wins, exactly one answer is logged and the replier stops being pending.
  EXPECT_EQ(log.answers().size(), 1u);
  EXPECT_FALSE(replier.pending());
}

TEST(CommandReplier, DiscardingACallLeavesTheRoutineForTheOtherHolder) {
  AnswerLog log;
  const auto replier = log.replier("anything");
  // Discarding the call sends nothing, and the replier held here can still answer once; the second
  // error, "later", is dropped.
  vireo::discard_command_call(make_call("anything", nlohmann::json::object(), replier));
  EXPECT_TRUE(log.answers().empty());
  vireo::respond_with_error(replier, "late");
  vireo::respond_with_error(replier, "later");
  ASSERT_EQ(log.answers().size(), 1u);
  EXPECT_EQ(std::get<vireo::ReplyFailure>(log.answers()[0].reply).error, "late");
}

}  // namespace
