/*
 * Checks that SchemeResponse::header matches names without regard to case, returns the first of
 * several equal names, and finds nothing for a prefix of a name or a longer name.
 */
#include "core/scheme_response.hpp"

#include <gtest/gtest.h>

namespace vireo {
namespace {

TEST(SchemeResponse, FindsHeadersWithoutRegardToCase) {
  SchemeResponse response;
  response.headers = {{"Content-Type", "text/html"}, {"X-Frame", "one"}, {"x-frame", "two"}};
  for (const char* name : {"content-type", "CONTENT-TYPE", "Content-Type"}) {
    ASSERT_NE(response.header(name), nullptr) << name;
    EXPECT_EQ(*response.header(name), "text/html");
  }
  ASSERT_NE(response.header("X-FRAME"), nullptr);
  EXPECT_EQ(*response.header("X-FRAME"), "one");  // the first of equal names
  EXPECT_EQ(response.header("Content-Typ"), nullptr);
  EXPECT_EQ(response.header("Content-Type-Options"), nullptr);
}

}  // namespace
}  // namespace vireo
