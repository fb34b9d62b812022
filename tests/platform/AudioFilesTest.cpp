#include "DecodedAudio.h"
#include "audio/RecordingPolicy.h"
#include "platform/linux/FfmpegAudioFiles.h"
#include "support/FakeAudioCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

using namespace veskaro;
namespace fs = std::filesystem;
using platform::linux_impl::FfmpegAudioFiles;

namespace {

class AudioFilesTest : public ::testing::Test {
protected:
    AudioFilesTest()
    {
        char name[] = "/tmp/veskaro-files-test-XXXXXX";
        directory = ::mkdtemp(name);
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            previousRuntime = runtime;
    }
    ~AudioFilesTest() override
    {
        previousRuntime ? ::setenv("XDG_RUNTIME_DIR", previousRuntime->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(directory);
    }
    static mode_t modeOf(const std::string& path)
    {
        struct stat info { };
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    static std::string contentOf(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string directory;
    std::optional<std::string> previousRuntime;
};

TEST_F(AudioFilesTest, TemporaryFilesGoToThePrivateRuntimeDirectoryOrAFolderOfOurOwn)
{
    std::string open = directory + "/open";
    fs::create_directory(open);
    ::chmod(open.c_str(), 0755);
    std::string runtime = directory + "/runtime";
    fs::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);

    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(FfmpegAudioFiles().temporaryDirectory(), runtime);

    for (const std::string& unusable : { std::string(), std::string("relative/dir"), open, directory + "/missing" }) {
        ::setenv("XDG_RUNTIME_DIR", unusable.c_str(), 1);
        std::string own;
        {
            FfmpegAudioFiles files;
            own = files.temporaryDirectory();
            EXPECT_NE(own, unusable);
            EXPECT_EQ(fs::path(own).filename().string().rfind("veskaro-voice-", 0), 0u) << own;
            EXPECT_EQ(modeOf(own), 0700u) << unusable;
            EXPECT_EQ(files.temporaryDirectory(), own);
        }
        EXPECT_FALSE(fs::exists(own)) << "an empty folder of our own is removed at the end";
    }
}

TEST_F(AudioFilesTest, NewFilesAre0600AndNeverReplaceWhatIsThere)
{
    FfmpegAudioFiles files;
    mode_t previousMask = ::umask(0);
    std::string fresh = directory + "/fresh.m4a";
    auto writer = files.createAacFile(fresh, RecordingPolicy::settings);
    ::umask(previousMask);
    ASSERT_TRUE(writer);
    EXPECT_EQ(modeOf(fresh), 0600u);

    std::string existing = directory + "/existing.m4a";
    std::ofstream(existing) << "keep";
    std::string link = directory + "/link.m4a";
    fs::create_symlink(existing, link);
    EXPECT_FALSE(files.createAacFile(existing, RecordingPolicy::settings));
    EXPECT_FALSE(files.createAacFile(link, RecordingPolicy::settings));
    EXPECT_EQ(contentOf(existing), "keep");
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(AudioFilesTest, UnsupportedSettingsLeaveNoFile)
{
    FfmpegAudioFiles files;
    auto pcm = RecordingPolicy::settings;
    pcm.formatId = 0x6C70636D; // 'lpcm'
    auto noChannels = RecordingPolicy::settings;
    noChannels.numberOfChannels = 0;
    auto noRate = RecordingPolicy::settings;
    noRate.sampleRate = 0;
    for (const auto& settings : { pcm, noChannels, noRate })
        EXPECT_FALSE(files.createAacFile(directory + "/refused.m4a", settings));
    EXPECT_FALSE(fs::exists(directory + "/refused.m4a"));
}

TEST_F(AudioFilesTest, AFinishedFileTakesNoMoreSamples)
{
    FfmpegAudioFiles files;
    std::string path = directory + "/done.m4a";
    auto writer = files.createAacFile(path, RecordingPolicy::settings);
    ASSERT_TRUE(writer);
    auto sine = test::sineWave({ 16000, 1 }, 0.5, 0.5);
    ASSERT_TRUE(writer->write(sine.data(), sine.size(), { 16000, 1 }));
    ASSERT_TRUE(writer->finish());
    auto size = fs::file_size(path);
    EXPECT_FALSE(writer->write(sine.data(), sine.size(), { 16000, 1 }));
    EXPECT_TRUE(writer->finish());
    EXPECT_EQ(fs::file_size(path), size);
}

} // namespace
