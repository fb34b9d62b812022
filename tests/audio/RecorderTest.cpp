#include "audio/Recorder.h"
#include "DecodedAudio.h"
#include "platform/linux/FfmpegAudioFiles.h"
#include "support/FakeAudioCapture.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

using namespace veskaro;
namespace fs = std::filesystem;

namespace {

// The real encoder, writing into a folder of the test's own.
class TestFiles final : public platform::linux_impl::FfmpegAudioFiles {
public:
    std::string directory;
    std::string temporaryDirectory() override { return directory; }
};

class RecorderTest : public ::testing::Test {
protected:
    RecorderTest()
    {
        char name[] = "/tmp/veskaro-recorder-test-XXXXXX";
        files.directory = ::mkdtemp(name);
    }
    ~RecorderTest() override { fs::remove_all(files.directory); }

    std::vector<fs::path> recordingFiles() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(files.directory))
            found.push_back(entry.path());
        return found;
    }

    TestFiles files;
    test::FakeAudioCapture microphone;
    test::ScopedInstall<platform::AudioFiles> installFiles { files };
    test::ScopedInstall<platform::AudioCapture> installMicrophone { microphone };
    Recorder recorder;
};

TEST_F(RecorderTest, RecordsASineIntoAPrivate16kHzMonoAacFileThatStopDeletes)
{
    ASSERT_TRUE(recorder.start());
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(microphone.lastPreferred, (platform::AudioFormat { 16000, 1 }));
    ASSERT_TRUE(microphone.feed(test::sineWave({ 16000, 1 }, 2.0, 0.5)));

    auto present = recordingFiles();
    ASSERT_EQ(present.size(), 1u);
    EXPECT_TRUE(std::regex_match(present[0].filename().string(),
        std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.m4a")))
        << present[0];
    struct stat info { };
    ASSERT_EQ(::stat(present[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto audio = recorder.stop();
    ASSERT_TRUE(audio);
    EXPECT_DOUBLE_EQ(audio->duration, 2.0);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(recordingFiles().empty());
    // 48 kbit/s for 2 s is 12,000 bytes of audio, plus the container.
    EXPECT_GT(audio->data.size(), 8'000u);
    EXPECT_LT(audio->data.size(), 16'000u);

    auto decoded = test::decodeAudio(audio->data);
    ASSERT_TRUE(decoded);
    EXPECT_NE(decoded->container.find("m4a"), std::string::npos);
    EXPECT_EQ(decoded->codec, "aac");
    EXPECT_EQ(decoded->sampleRate, 16000);
    EXPECT_EQ(decoded->channels, 1);
    EXPECT_NEAR(decoded->seconds, 2.0, 0.001);
    EXPECT_NEAR(decoded->decodedSeconds, 2.0, 0.07);
    EXPECT_NEAR(decoded->rms, 0.5 / std::sqrt(2.0), 0.03);

    EXPECT_FALSE(recorder.stop());
}

TEST_F(RecorderTest, ConvertsWhateverFormatTheSourceDeliversTo16kHzMono)
{
    microphone.sourceFormat = { 48000, 2 };
    ASSERT_TRUE(recorder.start());
    ASSERT_TRUE(microphone.feed(test::sineWave({ 48000, 2 }, 1.5, 0.5), 1024));
    auto audio = recorder.stop();
    ASSERT_TRUE(audio);
    EXPECT_NEAR(audio->duration, 1.5, 1e-9);
    auto decoded = test::decodeAudio(audio->data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 16000);
    EXPECT_EQ(decoded->channels, 1);
    EXPECT_NEAR(decoded->seconds, 1.5, 0.001);
    EXPECT_GT(decoded->rms, 0.2);
}

TEST_F(RecorderTest, PauseKeepsTheAudioUpToThePauseForALaterStop)
{
    ASSERT_TRUE(recorder.start());
    microphone.feed(test::sineWave({ 16000, 1 }, 0.6, 0.5));
    recorder.pauseForConfirmation();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.normalizedLevel(), 0);
    EXPECT_EQ(recordingFiles().size(), 1u);
    // Whatever the microphone picks up while the user decides is not recorded.
    EXPECT_FALSE(microphone.feed(test::sineWave({ 16000, 1 }, 1.0, 0.5)));
    recorder.pauseForConfirmation();

    auto audio = recorder.stop();
    ASSERT_TRUE(audio);
    EXPECT_DOUBLE_EQ(audio->duration, 0.6);
    auto decoded = test::decodeAudio(audio->data);
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(decoded->seconds, 0.6, 0.001);
    EXPECT_TRUE(recordingFiles().empty());
}

TEST_F(RecorderTest, StartAndDiscardDeleteTheEarlierRecordingUnread)
{
    ASSERT_TRUE(recorder.start());
    microphone.feed(test::sineWave({ 16000, 1 }, 0.5, 0.5));
    recorder.pauseForConfirmation();
    auto paused = recordingFiles();
    ASSERT_EQ(paused.size(), 1u);

    ASSERT_TRUE(recorder.start());
    auto current = recordingFiles();
    ASSERT_EQ(current.size(), 1u);
    EXPECT_NE(current[0], paused[0]);

    recorder.discard();
    EXPECT_TRUE(recordingFiles().empty());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.stop());
    recorder.discard();
}

TEST_F(RecorderTest, DestroyingTheRecorderLeavesNoFile)
{
    {
        Recorder another;
        ASSERT_TRUE(another.start());
        microphone.feed(test::sineWave({ 16000, 1 }, 0.3, 0.5));
    }
    EXPECT_TRUE(recordingFiles().empty());
}

TEST_F(RecorderTest, StartFailsWithoutLeavingAFile)
{
    microphone.startFails = true;
    EXPECT_FALSE(recorder.start());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(recordingFiles().empty());
    EXPECT_FALSE(recorder.stop());

    microphone.startFails = false;
    std::string directory = files.directory;
    files.directory = "";
    EXPECT_FALSE(recorder.start());
    files.directory = directory + "/missing";
    EXPECT_FALSE(recorder.start());
    files.directory = directory;
    EXPECT_TRUE(recordingFiles().empty());
}

TEST_F(RecorderTest, StopGivesNothingWhenTheFileCannotBeRead)
{
    ASSERT_TRUE(recorder.start());
    microphone.feed(test::sineWave({ 16000, 1 }, 0.5, 0.5));
    recorder.pauseForConfirmation();
    fs::remove(recordingFiles().at(0));
    EXPECT_FALSE(recorder.stop());
}

TEST_F(RecorderTest, ASourceThatGoesAwayEndsRecordingButKeepsWhatItGave)
{
    ASSERT_TRUE(recorder.start());
    microphone.feed(test::sineWave({ 16000, 1 }, 0.5, 0.5));
    microphone.disconnect();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.normalizedLevel(), 0);
    auto audio = recorder.stop();
    ASSERT_TRUE(audio);
    EXPECT_DOUBLE_EQ(audio->duration, 0.5);
}

TEST_F(RecorderTest, LevelIsTheAveragePowerOfChannel0From55dBDownToFullScale)
{
    EXPECT_EQ(recorder.normalizedLevel(), 0);
    struct Case {
        const char* what;
        platform::AudioFormat format;
        double amplitude;
        bool firstChannelOnly;
        double level;
    };
    const Case cases[] = {
        { "silence", { 16000, 1 }, 0, false, 0 },
        // RMS of a sine is amplitude / sqrt 2: 0.5 gives -9.03 dB.
        { "sine at 0.5", { 16000, 1 }, 0.5, false, (55 - 9.0309) / 55 },
        { "sine at -60 dB", { 16000, 1 }, 0.001 * std::sqrt(2.0), false, 0 },
        { "sine at -27.5 dB", { 16000, 1 }, std::pow(10, -27.5 / 20) * std::sqrt(2.0), false, 0.5 },
        { "first of two channels", { 16000, 2 }, 0.5, true, (55 - 9.0309) / 55 },
    };
    for (const auto& c : cases) {
        microphone.sourceFormat = c.format;
        ASSERT_TRUE(recorder.start()) << c.what;
        microphone.feed(test::sineWave(c.format, 0.1, c.amplitude, 400, c.firstChannelOnly));
        EXPECT_NEAR(recorder.normalizedLevel(), c.level, 0.005) << c.what;
    }
    // Full scale and beyond read 1.
    microphone.sourceFormat = { 16000, 1 };
    ASSERT_TRUE(recorder.start());
    microphone.feed(std::vector<float>(1600, 1.0f));
    EXPECT_DOUBLE_EQ(recorder.normalizedLevel(), 1.0);
    microphone.feed(std::vector<float>(1600, 1.5f));
    EXPECT_DOUBLE_EQ(recorder.normalizedLevel(), 1.0);
    recorder.discard();
    EXPECT_EQ(recorder.normalizedLevel(), 0);
}

} // namespace
