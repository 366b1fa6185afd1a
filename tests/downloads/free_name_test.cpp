// The names a download is saved under, and the move of a finished download to the first free one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/download_files.hpp"
#include "core/free_name.hpp"

namespace fs = std::filesystem;

namespace {

TEST(FreeName, NumberedNamesGoBeforeTheExtension) {
  struct Case {
    const char* name;
    std::size_t n;
    const char* expected;
  };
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
  for (const auto& c : cases)
    EXPECT_EQ(vireo::numbered_name(c.name, c.n), c.expected) << c.name << " " << c.n;
}

TEST(FreeName, ANameIsOneEntryOfTheFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.bin", "report.bin"}, {"../../x.txt", "x.txt"}, {"a/b.txt", "b.txt"}, {"", "download"},
      {"..", "download"},           {"dir/", "download"},
  };
  for (const auto& [suggested, expected] : cases) EXPECT_EQ(vireo::single_file_name(suggested), expected);
}

TEST(DownloadFolder, GLibsDownloadDirectoryUnlessItIsUnsetOrTheHomeFolder) {
  EXPECT_EQ(vireo::download_folder_for("/home/u/Fetched", "/home/u"), "/home/u/Fetched");
  EXPECT_EQ(vireo::download_folder_for(nullptr, "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(vireo::download_folder_for("/home/u/", "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(vireo::download_folder_for("", "/home/u"), "/home/u/Downloads");
}

class PartialDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vireo-downloads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    folder_ = root_ / "Downloads";
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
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
  EXPECT_EQ(entries().size(), 4u) << "the transfer's file is hidden until it is complete";

  auto saved = partial->publish();
  ASSERT_TRUE(saved) << saved.error().debug;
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
  for (std::size_t n = 1; n <= vireo::kMaxNameNumber; ++n)
    write(folder_ / vireo::numbered_name("notes", n), "");
  auto partial = vireo::PartialDownload::create(folder_, "notes");
  ASSERT_TRUE(partial);
  write(partial->path(), "new");
  auto saved = partial->publish();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().debug.find("taken"), std::string::npos) << saved.error().debug;
  EXPECT_EQ(read(folder_ / "notes"), "x");
}

TEST_F(PartialDownloadTest, AnUnfinishedDownloadLeavesNothingBehind) {
  fs::create_directories(folder_);
  write(folder_ / "report.bin", "mine");
  {
    auto partial = vireo::PartialDownload::create(folder_, "report.bin");
    ASSERT_TRUE(partial);
    write(partial->path(), "half");
    write(partial->path() + ".wkdownload", "half");
  }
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
  for (auto& partial : partials) threads.emplace_back([&partial] { EXPECT_TRUE(partial.publish()); });
  for (auto& thread : threads) thread.join();
  std::set<std::string> contents;
  for (const auto& name : entries()) contents.insert(read(folder_ / name));
  EXPECT_EQ(entries().size(), static_cast<std::size_t>(kDownloads));
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kDownloads)) << "a file was replaced";
}

}  // namespace
