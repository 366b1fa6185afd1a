// When the web content sandbox cannot run, the program stops at once with a report that names the
// cause, before any window shows (WebKitGTK itself would abort later with a trap about "dbus-proxy").
// Each case makes bubblewrap unusable for the program alone: in a user and mount namespace of the
// test's own, /usr/bin is hidden or the kernel gives out no more user namespaces.
#include <gtest/gtest.h>

#include "child_process.hpp"
#include "loopback_server.hpp"

using namespace std::chrono_literals;

namespace {

struct Case {
  const char* name;
  // A shell script run as root of a new user namespace, with the program and its arguments as "$@"
  // and a scratch folder as $SCRATCH; it ends by running them.
  const char* script;
  const char* mount_namespace;  // "--mount" when the script mounts, else ""
  const char* cause;            // what the report names
};

const Case kCases[] = {
    {"bubblewrap not installed", R"(mount -t tmpfs tmpfs /usr/bin && exec "$@")", "--mount",
     "/usr/bin/bwrap is missing (install the bubblewrap package)"},
    {"xdg-dbus-proxy not installed",
     R"(mount --bind /usr/bin "$SCRATCH" && mount -t tmpfs tmpfs /usr/bin && : > /usr/bin/bwrap &&
        "$SCRATCH/mount" --bind "$SCRATCH/bwrap" /usr/bin/bwrap && exec "$@")",
     "--mount", "/usr/bin/xdg-dbus-proxy is missing (install the xdg-dbus-proxy package)"},
    // An ordinary user where no more user namespaces may be made: bubblewrap cannot build its sandbox.
    {"no user namespaces",
     R"(echo 1 > /proc/sys/user/max_user_namespaces &&
        exec unshare --user --map-user=1000 --map-group=1000 "$@")",
     "", "bwrap: Creating new namespace failed"},
};

TEST(WebSandbox, StopsWithTheCauseWhenBubblewrapCannotRun) {
  e2e::LoopbackServer site;
  site.serve("/", {200, "text/html", {}, "<!doctype html><script>fetch('/loaded')</script>"});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir home;
    e2e::TempDir scratch;
    e2e::ChildOptions options;
    options.set_env = {{"XDG_DATA_HOME", home.path() + "/data"},
                       {"XDG_CACHE_HOME", home.path() + "/cache"},
                       {"SCRATCH", scratch.path()}};
    std::vector<std::string> args{"--user", "--map-root-user"};
    if (*c.mount_namespace != '\0') args.emplace_back(c.mount_namespace);
    for (const std::string arg : {"/bin/sh", "-c", c.script, "sh", VIREO_TEST_HOST}) args.push_back(arg);
    args.push_back(site.origin() + "/");
    e2e::ChildProcess app("/usr/bin/unshare", args, options);

    const auto status = app.wait(30s);
    ASSERT_TRUE(status) << "still running; stderr:\n" << app.standard_error();
    EXPECT_TRUE(status->exited) << "ended by signal " << status->code << "; stderr:\n"
                                << app.standard_error();
    EXPECT_EQ(status->code, 7) << app.standard_error();
    const std::string report =
        "error while running vireo application: WebContentSandbox(\"the web content sandbox "
        "cannot run: " +
        std::string(c.cause);
    EXPECT_NE(app.standard_error().find(report), std::string::npos) << app.standard_error();
  }
  EXPECT_FALSE(site.wait_for("/loaded", 0ms)) << "a page was shown";
}

}  // namespace
