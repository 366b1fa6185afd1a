// The router's `greet` command over every kind of argument body a page can send.
#include "route_command.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

using command_test::AnswerLog;
using command_test::make_call;

// Every argument failure starts with this prefix. Type failures add the invalid-type text after
// it, while missing-key failures use the full kMissing text below.
constexpr char kWrapper[] = "invalid args `name` for command `greet`: ";
// This is expected whenever the body is not an object with the exact key "name". The table gives
// it for an empty object, a differently cased key, and array, string, number, boolean and null
// bodies alike.
constexpr char kMissing[] =
    "invalid args `name` for command `greet`: command greet missing required key name";

// Builds the failure text for a "name" value of the wrong type. For example, type_error("integer
// `5`") gives the prefix, then "invalid type: integer `5`, expected a borrowed string". The null
// row spells its text out in full instead.
std::string type_error(std::string_view description) {
  return std::string(kWrapper) + "invalid type: " + std::string(description) + ", expected a borrowed string";
}

// One table row. The body is parsed as JSON before the call, and success decides whether value is
// compared as the success value or the failure value.
struct GreetCase {
  const char* what;
  std::string body;  // JSON text of the whole argument body
  bool success;
  std::string value;  // the success value or the failure value, as the page receives it
};

// Lets gtest name a failing row by its description instead of dumping the struct's bytes.
void PrintTo(const GreetCase& row, std::ostream* out) {
  *out << row.what;
}

class GreetArguments : public testing::TestWithParam<GreetCase> {};

// The router must claim the call, the responder must be answered exactly once, and that one answer
// must carry the command name.
TEST_P(GreetArguments, EveryCallIsAnsweredOnceWithTheExpectedValue) {
  const GreetCase& row = GetParam();
  AnswerLog log;
  velmora::RouteCommand router;
  // route returns true to say it took the call. make_call wraps the parsed body together with a
  // replier that records into log.
  EXPECT_TRUE(router.route(make_call("greet", nlohmann::json::parse(row.body), log.replier("greet"))));
  // only() gives the single recorded outcome; the size check below also fails if more than one
  // answer arrived.
  const auto outcome = log.only();
  EXPECT_EQ(outcome.success, row.success) << row.what;
  // The expected string is wrapped as a JSON string, so the comparison is between JSON values, not
  // raw text.
  EXPECT_EQ(outcome.value, nlohmann::json(row.value)) << row.what;
  ASSERT_EQ(log.answers().size(), 1u);
  EXPECT_EQ(log.answers()[0].command, "greet");
}

// Every success is "Hello, ", then the name unchanged, then this suffix. The empty-name row
// therefore yields "Hello, ! You've been greeted from C++!".
const std::string kSuffix = "! You've been greeted from C++!";

// Numbers count as integer while they fit in 64 bits, signed or unsigned. 18446744073709551616 is
// one past the unsigned maximum, so it is reported as floating point, and 2e3 and 5.0 stay
// floating point even though they are whole.
INSTANTIATE_TEST_SUITE_P(
    Table, GreetArguments,
    testing::Values(
        GreetCase{"plain name", R"({"name": "Ada"})", true, "Hello, Ada" + kSuffix},
        GreetCase{"empty name", R"({"name": ""})", true, "Hello, " + kSuffix},
        GreetCase{"spaces kept", R"({"name": "  Ada  "})", true, "Hello,   Ada  " + kSuffix},
        GreetCase{"quotes, backslashes, control characters", R"({"name": "a\"b\\c\n\t\u0001\u001f"})", true,
                  "Hello, a\"b\\c\n\t\x01\x1f" + kSuffix},
        GreetCase{"non-ASCII", R"({"name": "Zoë 日本 😀"})", true, "Hello, Zoë 日本 😀" + kSuffix},
        GreetCase{"extra member ignored", R"({"name": "Ada", "age": 36})", true, "Hello, Ada" + kSuffix},
        GreetCase{"empty object", R"({})", false, kMissing},
        GreetCase{"capital N", R"({"Name": "Ada"})", false, kMissing},
        GreetCase{"array body", R"(["Ada"])", false, kMissing},
        GreetCase{"string body", R"("Ada")", false, kMissing},
        GreetCase{"number body", R"(5)", false, kMissing},
        GreetCase{"boolean body", R"(true)", false, kMissing},
        GreetCase{"null body", R"(null)", false, kMissing},
        GreetCase{"integer", R"({"name": 5})", false, type_error("integer `5`")},
        GreetCase{"negative integer", R"({"name": -5})", false, type_error("integer `-5`")},
        GreetCase{"largest unsigned", R"({"name": 18446744073709551615})", false,
                  type_error("integer `18446744073709551615`")},
        GreetCase{"smallest signed", R"({"name": -9223372036854775808})", false,
                  type_error("integer `-9223372036854775808`")},
        GreetCase{"past the unsigned range", R"({"name": 18446744073709551616})", false,
                  type_error("floating point `18446744073709552000.0`")},
        GreetCase{"exponent, whole value", R"({"name": 2e3})", false, type_error("floating point `2000.0`")},
        GreetCase{"fraction", R"({"name": 1.5})", false, type_error("floating point `1.5`")},
        GreetCase{"whole value with point", R"({"name": 5.0})", false, type_error("floating point `5.0`")},
        GreetCase{"large exponent", R"({"name": 1e21})", false,
                  type_error("floating point `1000000000000000000000.0`")},
        GreetCase{"small value", R"({"name": -1e-7})", false, type_error("floating point `-0.0000001`")},
        GreetCase{"true", R"({"name": true})", false, type_error("boolean `true`")},
        GreetCase{"false", R"({"name": false})", false, type_error("boolean `false`")},
        GreetCase{"null", R"({"name": null})", false,
                  "invalid args `name` for command `greet`: invalid type: null, "
                  "expected a borrowed string"},
        GreetCase{"array", R"({"name": ["Ada"]})", false, type_error("sequence")},
        GreetCase{"object", R"({"name": {"first": "Ada"}})", false, type_error("map")}));

// A raw byte payload is not JSON, so the failure names the bytes payload rather than a type, and
// route still claims the call.
TEST(GreetArguments, BytesPayloadIsRejectedWithTheBytesText) {
  AnswerLog log;
  velmora::RouteCommand router;
  EXPECT_TRUE(
      router.route(make_call("greet", std::vector<std::uint8_t>{'A', 'd', 'a'}, log.replier("greet"))));
  const auto outcome = log.only();
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.value,
            "invalid args `name` for command `greet`: command greet expected a value for key name but "
            "the IPC call used a bytes payload");
}

TEST(GreetArguments, SuccessTravelsAsOneJsonStringWithEscapes) {
  AnswerLog log;
  velmora::RouteCommand router;
  // The return value is not checked here, because this test is only about how the answer is
  // encoded.
  router.route(make_call("greet", nlohmann::json{{"name", "q\"\\\n\x01"}}, log.replier("greet")));
  ASSERT_EQ(log.answers().size(), 1u);
  // std::get throws if the reply is not a success or the body is not JSON text, and that fails the
  // test.
  const auto& body = std::get<vireo::ReplySuccess>(log.answers()[0].reply).body;
  EXPECT_EQ(std::get<vireo::JsonText>(body).text, R"("Hello, q\"\\\n\u0001! You've been greeted from C++!")");
}

// Only the exact five bytes "greet" are `greet`; anything else is left to the framework unanswered,
// with the responder still able to answer once.
TEST(GreetName, OtherNamesAreDeclinedWithoutAnAnswer) {
  // Each name differs from "greet" by case, surrounding spaces or a newline, extra or missing
  // characters, emptiness, or a prefix.
  for (const char* name :
       {"Greet", "GREET", "greet ", " greet", "greetx", "gree", "", "greet\n", "plugin:greet"}) {
    AnswerLog log;
    // The replier is kept outside make_call so the test can ask afterwards whether it is still
    // pending.
    auto replier = log.replier(name);
    velmora::RouteCommand router;
    // false means the router declined. It must not have replied, and the responder must stay
    // unanswered.
    EXPECT_FALSE(router.route(make_call(name, nlohmann::json{{"name", "Ada"}}, replier))) << name;
    EXPECT_TRUE(log.answers().empty()) << name;
    EXPECT_TRUE(replier.pending()) << name;
  }
}

}  // namespace
