// The names a download is saved under, and the move of a finished download to the first free one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/download_files.hpp"
#include "core/free_name.hpp"
#include "core/log_text.hpp"

namespace fs = std::filesystem;

namespace {

TEST(FreeName, NumberedNamesGoBeforeTheExtension) {
  struct Case {
    const char* name;
    std::size_t n;
    const char* expected;
  };
  // The extension starts at the last dot after the first character. ".tar.gz" is kept whole,
  // "a.b.c" splits at its final dot, and a trailing dot or a leading dot gives no extension. An
  // existing " (1)" is treated as part of the stem.
  const Case cases[] = {
      {"report.bin", 0, "report.bin"},
      {"report.bin", 1, "report (1).bin"},
      {"report.bin", 12, "report (12).bin"},
      {"report", 1, "report (1)"},                  // no extension
      {"bash_login", 2, "bash_login (2)"},          // ".bash_login" as WebKit leaves it
      {".profile", 1, ".profile (1)"},              // a leading dot starts no extension
      {"report (1).bin", 1, "report (1) (1).bin"},  // a server's number is not ours
      {"report (1)", 1, "report (1) (1)"},
      {"archive.tar.gz", 1, "archive (1).tar.gz"},
      {"notes.", 1, "notes. (1)"},
      {"a.b.c", 1, "a.b (1).c"},
  };
  // n = 0 leaves the name unchanged; any larger n inserts " (n)" before the extension.
  for (const auto& c : cases)
    EXPECT_EQ(vireo::numbered_name(c.name, c.n), c.expected) << c.name << " " << c.n;
}

TEST(FreeName, ANameIsOneEntryOfTheFolder) {
  // Only the last path component survives. An empty result, "..", or a name ending in a slash
  // falls back to "download".
  const std::pair<const char*, const char*> cases[] = {
      {"report.bin", "report.bin"}, {"../../x.txt", "x.txt"}, {"a/b.txt", "b.txt"}, {"", "download"},
      {"..", "download"},           {"dir/", "download"},
  };
  for (const auto& [suggested, expected] : cases) EXPECT_EQ(vireo::single_file_name(suggested), expected);
}

// Names up to 255 bytes (the file system's limit) lose the end of their stem, so that the largest
// number and WebKit's ".wkdownload" still fit; no UTF-8 sequence is cut.
TEST(FreeName, LongNamesAreShortenedKeepingTheExtension) {
  const std::string e_acute = "\xC3\xA9";  // two bytes
  const std::string stem_255 = std::string(251, 'r');
  struct Case {
    std::string name;
    std::string expected;
  };
  // The cases pin the kept length at 237 bytes. For example, 240 r's plus " (1).bin" is 248 bytes
  // and becomes 233 r's plus ".bin". When the extension itself will not fit, as in "a." followed
  // by 253 x's, the cut falls inside it.
  const Case cases[] = {
      {std::string(237, 'n'), std::string(237, 'n')},       // fits as it is
      {stem_255 + ".bin", std::string(233, 'r') + ".bin"},  // 255 bytes
      {std::string(240, 'r') + " (1).bin",
       std::string(233, 'r') + ".bin"},                // the number is cut with the stem
      {std::string(255, 'n'), std::string(237, 'n')},  // no extension
      {std::string(232, 'r') + e_acute + e_acute + ".bin", std::string(232, 'r') + ".bin"},  // é not halved
      {std::string(236, 'n') + e_acute + "x", std::string(236, 'n')},
      {"a." + std::string(253, 'x'), "a." + std::string(235, 'x')},  // an extension too long to keep
      {std::string(250, 'a') + ".tar.gz", std::string(230, 'a') + ".tar.gz"},
  };
  for (const auto& c : cases) {
    const std::string name = vireo::single_file_name(c.name);
    EXPECT_EQ(name, c.expected) << c.name.size() << " bytes: " << c.name;
    // Checks that the largest number plus WebKit's 11-byte ".wkdownload" suffix still stays within
    // the 255-byte limit.
    EXPECT_LE(vireo::numbered_name(name, vireo::kMaxNameNumber).size() + std::string(".wkdownload").size(),
              255u);
  }
}

// A line of standard error gets no control character from a server's name, and a bounded part of it.
TEST(LogText, ControlCharactersAreEscapedAndLongTextIsCut) {
  const std::pair<std::string, std::string> cases[] = {
      {"report.bin", "report.bin"},
      {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
      {"\x1B[2Jclear", "\\x1B[2Jclear"},
      {"del\x7F", "del\\x7F"},
      {"c1\xC2\x9B"
       "31m",
       "c1\\u009B31m"},  // the one-character CSI
      {"back\\slash", "back\\\\slash"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // printable UTF-8 stays
      {std::string(20, 'x'), std::string(10, 'x') + "\xE2\x80\xA6"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(vireo::loggable_text(text, 10), expected) << text;
}

TEST(DownloadFolder, GLibsDownloadDirectoryUnlessItIsUnsetOrTheHomeFolder) {
  EXPECT_EQ(vireo::download_folder_for("/home/u/Fetched", "/home/u"), "/home/u/Fetched");
  EXPECT_EQ(vireo::download_folder_for(nullptr, "/home/u"), "/home/u/Downloads");
  // A directory equal to the home folder apart from a trailing slash also counts as the home
  // folder.
  EXPECT_EQ(vireo::download_folder_for("/home/u/", "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(vireo::download_folder_for("", "/home/u"), "/home/u/Downloads");
}

class PartialDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the created directory's path.
    char pattern[] = "/tmp/vireo-downloads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Downloads is not created here, so a test can check that create makes the folder when it is
    // missing.
    folder_ = root_ / "Downloads";
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary stream is closed at the end of the statement, so its text is on disk before
  // anything reads it.
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    // directory_iterator is not recursive but does include hidden names, so a transfer's extra
    // entry is counted.
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename());
    return names;
  }

  fs::path root_;
  fs::path folder_;
};

TEST_F(PartialDownloadTest, TakesTheFirstFreeNameAndLeavesEveryOtherFileAlone) {
  fs::create_directories(folder_);
  write(folder_ / "report.bin", "first");
  write(folder_ / "report (1).bin", "second");
  write(folder_ / "report (3).bin", "fourth");
  auto partial = vireo::PartialDownload::create(folder_, "report.bin");
  ASSERT_TRUE(partial) << partial.error().debug;
  write(partial->path(), "third");
  // Four entries means the three existing files plus one entry holding the transfer. After publish
  // the set is exactly the four report names, so that extra entry is gone.
  EXPECT_EQ(entries().size(), 4u) << "the transfer's file is hidden until it is complete";

  auto saved = partial->publish();
  ASSERT_TRUE(saved) << saved.error().debug;
  // "report (1).bin" is taken, so the first free number is 2. The existing "report (3).bin" is
  // neither used nor touched.
  EXPECT_EQ(*saved, (folder_ / "report (2).bin").string());
  EXPECT_EQ(entries(),
            (std::set<std::string>{"report.bin", "report (1).bin", "report (2).bin", "report (3).bin"}));
  EXPECT_EQ(read(folder_ / "report.bin"), "first");
  EXPECT_EQ(read(folder_ / "report (1).bin"), "second");
  EXPECT_EQ(read(folder_ / "report (2).bin"), "third");
  EXPECT_EQ(read(folder_ / "report (3).bin"), "fourth");
}

TEST_F(PartialDownloadTest, CreatesAMissingFolderAndAFolderFullOfTakenNamesIsAnError) {
  {
    auto partial = vireo::PartialDownload::create(folder_, "notes");
    ASSERT_TRUE(partial) << partial.error().debug;
    write(partial->path(), "x");
    ASSERT_TRUE(partial->publish());
  }
  // With "notes" and every numbered name from 1 to kMaxNameNumber taken, no free name is left.
  for (std::size_t n = 1; n <= vireo::kMaxNameNumber; ++n)
    write(folder_ / vireo::numbered_name("notes", n), "");
  auto partial = vireo::PartialDownload::create(folder_, "notes");
  // create still succeeds; the lack of a free name only shows up when publish looks for one.
  ASSERT_TRUE(partial);
  write(partial->path(), "new");
  auto saved = partial->publish();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().debug.find("taken"), std::string::npos) << saved.error().debug;
  // The failed publish leaves the first saved file untouched.
  EXPECT_EQ(read(folder_ / "notes"), "x");
}

// A 255-byte name twice: both are saved, the second under a numbered name that still fits.
TEST_F(PartialDownloadTest, ALongNameIsSavedAndNumberedWithinTheFileSystemsLimit) {
  // 251 + 4 = 255 bytes, the file system's full limit.
  const std::string name = std::string(251, 'r') + ".bin";
  std::vector<std::string> saved;
  for (int i = 0; i < 2; ++i) {
    auto partial = vireo::PartialDownload::create(folder_, name);
    ASSERT_TRUE(partial) << partial.error().debug;
    write(partial->path(), std::to_string(i));
    // WebKit writes "<name>.wkdownload" beside the file first.
    const int fd = ::open((partial->path() + ".wkdownload").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    ::unlink((partial->path() + ".wkdownload").c_str());
    auto path = partial->publish();
    ASSERT_TRUE(path) << path.error().debug;
    saved.push_back(fs::path(*path).filename());
  }
  // Both saves are cut to the 237-byte form, and the second adds " (1)" inside the shortened stem.
  EXPECT_EQ(saved[0], std::string(233, 'r') + ".bin");
  EXPECT_EQ(saved[1], std::string(233, 'r') + " (1).bin");
  EXPECT_EQ(read(folder_ / saved[0]), "0");
  EXPECT_EQ(read(folder_ / saved[1]), "1");
}

TEST_F(PartialDownloadTest, AnUnfinishedDownloadLeavesNothingBehind) {
  fs::create_directories(folder_);
  write(folder_ / "report.bin", "mine");
  {
    // The download is never published, so leaving the scope destroys it unfinished.
    auto partial = vireo::PartialDownload::create(folder_, "report.bin");
    ASSERT_TRUE(partial);
    write(partial->path(), "half");
    write(partial->path() + ".wkdownload", "half");
  }
  // Both the data and the .wkdownload file are gone, and the user's file of the same name keeps
  // its content.
  EXPECT_EQ(entries(), std::set<std::string>{"report.bin"});
  EXPECT_EQ(read(folder_ / "report.bin"), "mine");
}

TEST_F(PartialDownloadTest, DownloadsFinishingTogetherNeverShareAName) {
  fs::create_directories(folder_);
  constexpr int kDownloads = 16;
  std::vector<vireo::PartialDownload> partials;
  for (int i = 0; i < kDownloads; ++i) {
    auto partial = vireo::PartialDownload::create(folder_, "report.bin");
    ASSERT_TRUE(partial);
    write(partial->path(), std::to_string(i));
    partials.push_back(std::move(partial).value());
  }
  std::vector<std::thread> threads;
  // Each thread holds a reference into `partials`, which must not grow while the threads run.
  for (auto& partial : partials) threads.emplace_back([&partial] { EXPECT_TRUE(partial.publish()); });
  for (auto& thread : threads) thread.join();
  std::set<std::string> contents;
  for (const auto& name : entries()) contents.insert(read(folder_ / name));
  EXPECT_EQ(entries().size(), static_cast<std::size_t>(kDownloads));
  // Sixteen distinct contents show that no publish replaced another's file, even though all
  // sixteen started from the same name.
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kDownloads)) << "a file was replaced";
}

}  // namespace
