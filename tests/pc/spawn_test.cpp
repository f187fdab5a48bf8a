// Child programs started by their DOS path.
#include "harness/headless_pc.h"
#include "pc/files.h"
#include "pc/process.h"
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SpawnTest : public ::testing::Test {
  protected:
    void script(const std::string& name, const std::string& body) {
        pc_.write_file(name, "#!/bin/sh\n" + body + "\n");
        chmod(pc_.host_path(name).c_str(), 0755);
    }
    harness::HeadlessPc pc_;
};

TEST_F(SpawnTest, ResolvesTheDosPathAndReturnsTheStatus) {
    // The run folder's MADRIGO is a link to the program built elsewhere.
    script("build/madrigo-program", "exit 7");
    ASSERT_EQ(
        symlink(pc_.host_path("build/madrigo-program").c_str(), pc_.host_path("MADRIGO").c_str()),
        0);
    script("Tools/Conv.exe", "exit 4");
    script("Tools/CONV", "exit 5");
    script("CRASH", "kill -9 $$");
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"MADRIGO", 7},         // a link without extension
        {"C:\\MADRIGO", 7},     // from the root
        {"C:\\TOOLS\\CONV", 4}, // the executable extension comes first
        {"tools\\conv.exe", 4}, // named whole
        {"CRASH", 3},           // ended by a signal: abnormal termination
        {"NOPE", -1},           // nothing to start
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::dos_spawn(c.path, {"tavro.exe", "/q"}), c.status) << c.path;
    EXPECT_EQ(pc::dos_spawn("NOPE", {}), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(SpawnTest, ArgumentsAndTheCurrentDirectoryReachTheChild) {
    script("ECHOARGS", "echo \"$1|$2\" > seen.txt");
    std::filesystem::create_directories(pc_.dir() + "/Work");
    ASSERT_EQ(pc::dos_chdir("WORK"), 0);
    EXPECT_EQ(pc::dos_spawn("..\\ECHOARGS", {"tavro.exe", "/q", "two words"}), 0);
    EXPECT_EQ(pc_.read_file("Work/seen.txt"), "/q|two words\n");
}

TEST_F(SpawnTest, AFileThatCannotRunFails) {
    pc_.write_file("DATA.EXE", "not a program");
    chmod(pc_.host_path("DATA.EXE").c_str(), 0644);
    EXPECT_EQ(pc::dos_spawn("DATA", {"x"}), -1);
    script("BROKEN", "");
    pc_.write_file("BROKEN", "\x7f"
                             "ELF garbage");
    EXPECT_EQ(pc::dos_spawn("BROKEN", {"x"}), -1);
}

} // namespace
