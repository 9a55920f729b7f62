// The one facility behind every program's output files: what each set of
// rules does where the programs differ, and the one signal handler that
// removes what an interrupted program left unfinished.
#include "platform/replacement_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_folder.hpp"

namespace alloy::platform {
namespace {

namespace fs = std::filesystem;

constexpr ReplacementRules PLAIN{};
constexpr ReplacementRules STRICT{
    .device_takes_whole_content = true, .refuse_protected_files = true, .keep_group = true, .durable = false};

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What is found at the path afterwards, where the rules differ.
TEST(ReplacementFile, EachSetOfRulesTreatsProtectedFilesAndDanglingLinksItsOwnWay) {
  struct Case {
    const char* name;
    ReplacementRules rules;
    bool replaces_protected;    // a file of mode 444 in a writable folder
    bool link_stays;            // a link that names no file yet
  };
  for (const Case& c : {Case{"plain", PLAIN, true, false}, Case{"strict", STRICT, false, true}}) {
    SCOPED_TRACE(c.name);
    test_support::ScratchFolder dir;
    std::ofstream(dir / "protected.txt") << "kept";
    fs::permissions(dir / "protected.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ReplacementFile protected_file((dir / "protected.txt").string(), c.rules);
    if (c.replaces_protected) {
      ASSERT_TRUE(protected_file.open() && protected_file.write("new") && protected_file.commit());
      EXPECT_EQ(dir.read("protected.txt"), "new");
      EXPECT_EQ(fs::status(dir / "protected.txt").permissions(),
                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    } else {
      ASSERT_FALSE(protected_file.open());
      EXPECT_EQ(protected_file.error().step, FileError::Step::open);
      EXPECT_EQ(protected_file.error().number, EACCES);
      EXPECT_EQ(dir.read("protected.txt"), "kept");
    }

    fs::create_symlink("later.txt", dir / "link.txt");
    ReplacementFile through((dir / "link.txt").string(), c.rules);
    ASSERT_TRUE(through.open() && through.write("content") && through.commit());
    EXPECT_EQ(fs::is_symlink(dir / "link.txt"), c.link_stays);
    EXPECT_EQ(dir.read("link.txt"), "content");
    EXPECT_EQ(names_in(dir.path()).size(), c.link_stays ? 3u : 2u) << "no temporary file is left";
  }
}

// A device that does not take the content is an error of writing under
// either rules; what is written to a device that takes it goes through.
TEST(ReplacementFile, ADeviceIsWrittenInPlaceAndAFullOneFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const ReplacementRules& rules : {PLAIN, STRICT}) {
    ReplacementFile full("/dev/full", rules);
    ASSERT_TRUE(full.open());
    full.write(std::string(100000, 'x'));
    EXPECT_FALSE(full.commit());
    EXPECT_EQ(full.error().step, FileError::Step::write);
    EXPECT_EQ(full.error().number, ENOSPC);

    ReplacementFile null("/dev/null", rules);
    EXPECT_TRUE(null.open() && null.write("anything") && null.commit());
  }
}

// In a child: two files written, the signal, and one of them committed
// under HeldSignals (which holds SIGINT, SIGTERM and SIGHUP, not SIGPIPE);
// the child's status.
int interrupted_child(const fs::path& folder, int signal_number, bool also_on_broken_pipe) {
  const pid_t child = ::fork();
  if (child == 0) {
    remove_temporaries_on_signals(also_on_broken_pipe);
    ReplacementFile unfinished((folder / "table.txt").string());
    ReplacementFile finished((folder / "picture.txt").string());
    if (!unfinished.open() || !finished.open()) ::_exit(90);
    unfinished.write("half a ta");
    unfinished.start_sync();
    finished.write("whole");
    {
      const HeldSignals held;
      ::raise(signal_number);
      if (!finished.commit()) ::_exit(91);
    }
    ::_exit(0);  // the signal was ignored
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(ReplacementFile, ASignalRemovesTheUnfinishedFilesAndEndsTheProgramAfterTheHeldCommits) {
  struct Case {
    int signal_number;
    bool also_on_broken_pipe;
    bool ends;
  };
  ::signal(SIGPIPE, SIG_IGN);  // as the programs that report a broken pipe set it
  for (const Case& c : {Case{SIGINT, false, true}, Case{SIGTERM, false, true}, Case{SIGHUP, false, true},
                        Case{SIGPIPE, true, true}, Case{SIGPIPE, false, false}}) {
    SCOPED_TRACE(c.signal_number);
    test_support::ScratchFolder dir;
    std::ofstream(dir / "table.txt") << "former";
    const int status = interrupted_child(dir.path(), c.signal_number, c.also_on_broken_pipe);
    if (c.ends) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.signal_number);
      EXPECT_EQ(dir.read("table.txt"), "former");
      if (c.signal_number != SIGPIPE) {
        EXPECT_EQ(dir.read("picture.txt"), "whole") << "committed while the signal was held";
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"picture.txt", "table.txt"}));
      } else {
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"table.txt"});
      }
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
  ::signal(SIGPIPE, SIG_DFL);
}

}  // namespace
}  // namespace alloy::platform
