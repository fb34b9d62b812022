#include "platform/linux/JsonUserDefaults.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace veskaro;
using platform::Bytes;
using platform::DefaultsValue;
using platform::linux_impl::JsonUserDefaults;
namespace fs = std::filesystem;

namespace {

class JsonUserDefaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/veskaro-defaults-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder / "veskaro-voice" / "defaults.json";
    }
    void TearDown() override { fs::remove_all(folder); }

    void writeFile(const std::string& content)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    static std::string readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    std::vector<fs::path> filesInFolder() const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    fs::path file;
};

} // namespace

TEST_F(JsonUserDefaultsTest, EveryKindSurvivesARestartInAPrivateFile)
{
    {
        JsonUserDefaults defaults(file);
        EXPECT_EQ(defaults.object("mode"), std::nullopt);
        EXPECT_FALSE(fs::exists(file)) << "nothing is written before the first write";
        EXPECT_TRUE(defaults.setString("mode", "mail"));
        EXPECT_TRUE(defaults.setInteger("onboarding_version", 1));
        EXPECT_TRUE(defaults.setDouble("ratio", 2.0));
        EXPECT_TRUE(defaults.setBool("play_sounds", false));
        EXPECT_TRUE(defaults.setData("key_bindings", Bytes { 0, 0xff, '{' }));
        EXPECT_TRUE(defaults.setString("vocab_text", "ベスカロ → VESKARO\r\n"));
        EXPECT_TRUE(defaults.setString("gone", "x"));
        EXPECT_TRUE(defaults.removeObject("gone"));
        EXPECT_FALSE(defaults.setDouble("ratio", std::nan(""))) << "not representable";
    }
    JsonUserDefaults reopened(file);
    EXPECT_EQ(reopened.object("mode"), DefaultsValue(std::string("mail")));
    EXPECT_EQ(reopened.object("onboarding_version"), DefaultsValue(1LL));
    EXPECT_EQ(reopened.object("ratio"), DefaultsValue(2.0));
    EXPECT_EQ(reopened.object("play_sounds"), DefaultsValue(false));
    EXPECT_EQ(reopened.object("key_bindings"), DefaultsValue(Bytes { 0, 0xff, '{' }));
    EXPECT_EQ(reopened.string("vocab_text"), "ベスカロ → VESKARO\r\n");
    EXPECT_EQ(reopened.object("gone"), std::nullopt);
    EXPECT_TRUE(reopened.keptUnreadableFile().empty());

    struct stat info { };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(filesInFolder(), std::vector<fs::path> { "defaults.json" }) << "no temporary file left";
}

TEST_F(JsonUserDefaultsTest, AnUnreadableFileIsKeptBesideAndEveryKeyReadsAsMissing)
{
    for (std::string content : { std::string("{\"mode\": \"mail\", \"play_so"), std::string("not json at all"),
             std::string("[1, 2]"), std::string("{\"mode\": \"\xff\xfe\"}"), std::string("\0\0\0", 3) }) {
        writeFile(content);
        testing::internal::CaptureStderr();
        JsonUserDefaults defaults(file);
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(defaults.object("mode"), std::nullopt);
        const fs::path kept = defaults.keptUnreadableFile();
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(readFile(kept), content) << "the user's file is kept byte for byte";
        EXPECT_FALSE(fs::exists(file));

        EXPECT_TRUE(defaults.setString("mode", "chat"));
        EXPECT_EQ(JsonUserDefaults(file).string("mode"), "chat");
        EXPECT_EQ(readFile(kept), content) << "the next write leaves the kept file alone";
        fs::remove_all(file.parent_path());
    }
}

TEST_F(JsonUserDefaultsTest, ValuesOfUnknownFormReadAsMissingWhileTheOthersAreKept)
{
    const std::string content = R"({"mode": ["plain"], "play_sounds": false, "vocab_text": null,
        "key_bindings": {"data": "not base64!"}, "onboarding_version": 1, "extra": {"a": 1}})";
    writeFile(content);
    testing::internal::CaptureStderr();
    JsonUserDefaults defaults(file);
    testing::internal::GetCapturedStderr();

    for (const char* key : { "mode", "vocab_text", "key_bindings", "extra" })
        EXPECT_EQ(defaults.object(key), std::nullopt) << key;
    EXPECT_EQ(defaults.object("play_sounds"), DefaultsValue(false));
    EXPECT_EQ(defaults.object("onboarding_version"), DefaultsValue(1LL));

    ASSERT_FALSE(defaults.keptUnreadableFile().empty());
    EXPECT_EQ(readFile(defaults.keptUnreadableFile()), content);
    JsonUserDefaults reopened(file);
    EXPECT_EQ(reopened.object("play_sounds"), DefaultsValue(false)) << "what was readable is stored anew";
    EXPECT_TRUE(reopened.keptUnreadableFile().empty());
}

TEST_F(JsonUserDefaultsTest, AFailedWriteLeavesThePreviousFileIntact)
{
    JsonUserDefaults defaults(file);
    ASSERT_TRUE(defaults.setString("mode", "mail"));
    const std::string before = readFile(file);

    // A file size limit makes the write fail even for root, as a full disk would.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = before.size() + 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool stored = defaults.setString("vocab_text", std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(stored);
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(filesInFolder(), std::vector<fs::path> { "defaults.json" }) << "the temporary file is removed";
    EXPECT_EQ(defaults.string("vocab_text"), std::string(4096, 'x')) << "the value holds for this run";

    EXPECT_TRUE(defaults.setBool("play_sounds", true));
    EXPECT_EQ(JsonUserDefaults(file).string("vocab_text"), std::string(4096, 'x')) << "stored by the next write";
}

TEST_F(JsonUserDefaultsTest, AFullDiskOrAReadOnlyFolderFailsTheWriteAndLeavesTheFile)
{
    struct Case {
        const char* name;
        std::function<void(test::SmallFileSystem&)> fault;
        std::function<void(test::SmallFileSystem&)> repair;
    };
    const Case cases[] = {
        { "full", [](auto& disk) { disk.fill(); }, [](auto& disk) { disk.empty(); } },
        { "read-only", [](auto& disk) { ASSERT_TRUE(disk.setReadOnly(true)); },
            [](auto& disk) { ASSERT_TRUE(disk.setReadOnly(false)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(file.parent_path());
        test::SmallFileSystem disk(file.parent_path(), 16 * 1024);
        if (!disk.problem().empty())
            GTEST_SKIP() << disk.problem();
        JsonUserDefaults defaults(file);
        ASSERT_TRUE(defaults.setString("mode", "mail"));
        const std::string before = readFile(file);

        c.fault(disk);
        EXPECT_FALSE(defaults.setString("vocab_text", "ベスカロ → VESKARO"));
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(defaults.string("vocab_text"), "ベスカロ → VESKARO") << "the value holds for this run";

        c.repair(disk);
        EXPECT_TRUE(defaults.setBool("play_sounds", false));
        EXPECT_EQ(JsonUserDefaults(file).string("vocab_text"), "ベスカロ → VESKARO") << "stored by the next write";
        EXPECT_EQ(filesInFolder(), std::vector<fs::path> { "defaults.json" }) << "no temporary file left";
    }
}

// A FIFO would block the start, a link to /dev/zero would be read for ever: only a regular file of a
// sensible size is read, and anything else is set aside like any unreadable file.
TEST_F(JsonUserDefaultsTest, ASpecialFileInPlaceOfTheSettingsIsSetAsideWithoutWaiting)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        fs::file_type kept;
    };
    const Case cases[] = {
        { "fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, fs::file_type::fifo },
        { "link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
            fs::file_type::symlink },
        { "folder", [](const fs::path& path) { fs::create_directory(path); }, fs::file_type::directory },
        { "too large",
            [](const fs::path& path) {
                std::ofstream(path) << R"({"mode": "mail"})";
                fs::resize_file(path, 9u << 20);
            },
            fs::file_type::regular },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(file.parent_path());
        c.make(file);
        testing::internal::CaptureStderr();
        JsonUserDefaults defaults(file);
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(defaults.object("mode"), std::nullopt);
        ASSERT_FALSE(defaults.keptUnreadableFile().empty());
        EXPECT_EQ(fs::symlink_status(defaults.keptUnreadableFile()).type(), c.kept);
        EXPECT_TRUE(defaults.setString("mode", "chat"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(JsonUserDefaults(file).string("mode"), "chat");
        fs::remove_all(file.parent_path());
    }
}

TEST_F(JsonUserDefaultsTest, AWriteThroughASymbolicLinkReplacesTheFileItPointsTo)
{
    for (bool targetExists : { true, false }) {
        SCOPED_TRACE(targetExists);
        const fs::path target = folder / "dotfiles" / "voice.json";
        fs::create_directories(target.parent_path());
        fs::create_directories(file.parent_path());
        if (targetExists)
            std::ofstream(target) << R"({"mode": "chat"})";
        fs::create_symlink("../dotfiles/voice.json", file);

        JsonUserDefaults defaults(file);
        EXPECT_EQ(defaults.string("mode"), targetExists ? std::optional<std::string>("chat") : std::nullopt);
        EXPECT_TRUE(defaults.setString("vocab_text", "ベスカロ → VESKARO"));

        EXPECT_TRUE(fs::is_symlink(file)) << "the link stays";
        EXPECT_EQ(JsonUserDefaults(target).string("vocab_text"), "ベスカロ → VESKARO");
        EXPECT_EQ(JsonUserDefaults(file).string("vocab_text"), "ベスカロ → VESKARO");
        EXPECT_EQ(filesInFolder(), std::vector<fs::path> { "defaults.json" });
        fs::remove_all(folder / "dotfiles");
        fs::remove_all(file.parent_path());
    }
}

TEST_F(JsonUserDefaultsTest, AnUnreadableFileThatCannotBeSetAsideIsNeverReplaced)
{
    // A name so long that the kept name would exceed the file system's limit: the rename fails, even
    // for root.
    file = file.parent_path() / std::string(240, 'd');
    writeFile("not json");
    testing::internal::CaptureStderr();
    JsonUserDefaults defaults(file);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("kept for this run only"), std::string::npos);

    EXPECT_TRUE(defaults.keptUnreadableFile().empty());
    EXPECT_FALSE(defaults.setString("mode", "mail"));
    EXPECT_EQ(defaults.string("mode"), "mail");
    EXPECT_EQ(readFile(file), "not json");
}

TEST_F(JsonUserDefaultsTest, ConcurrentWritersLeaveOneWellFormedFile)
{
    JsonUserDefaults defaults(file);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&defaults, t] {
            for (int i = 0; i < 25; ++i) {
                defaults.setInteger("writer_" + std::to_string(t), i);
                (void)defaults.string("writer_0");
            }
        });
    for (auto& writer : writers)
        writer.join();
    JsonUserDefaults reopened(file);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reopened.integer("writer_" + std::to_string(t)), 24);
    EXPECT_TRUE(reopened.keptUnreadableFile().empty());
}

TEST(JsonUserDefaultsPath, FollowsXdgConfigHomeAndFallsBackToHomeConfig)
{
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(JsonUserDefaults::standardPath(), fs::path("/xdg/config/veskaro-voice/defaults.json"));
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(JsonUserDefaults::standardPath(), fs::path("/home/someone/.config/veskaro-voice/defaults.json"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(JsonUserDefaults::standardPath(), fs::path("/home/someone/.config/veskaro-voice/defaults.json"));
}
