// Whole dictations, from the recording key to the text in the field, on the virtual clock.
#include "app/ControllerHarness.h"
#include "insertion/DirectTextInput.h"

#include "config/ConfigStore.h"
#include "onboarding/OnboardingWindowController.h"
#include "update/Updater.h"

using namespace veskaro;
using namespace veskaro::test;
using Kind = HUD::Request::Kind;

namespace {

const char* const listening = "🎙 聞いています…（そのまま）離すと送信・Escで取り消し";
const char* const sending = "✍️ 文章に整えています…（そのままお待ちください）";

class Dictation : public ControllerTest {
protected:
    void SetUp() override
    {
        // Registered by an earlier run: the registration answer would come on the HTTP thread, racing
        // the virtual clock that the warm-up runs on.
        credentials.preload(service.issuedToken);
        launch();
        field = openField(u"");
    }

    // Holds ⌃⌥D for `seconds` and waits for the result.
    void holdAndSend(double seconds = 1.0)
    {
        pressRecordKey();
        speak(seconds);
        releaseRecordKey();
        ASSERT_TRUE(waitUntilIdle());
    }

    std::shared_ptr<FakeElement> field;
};

TEST_F(Dictation, HoldToTalkListensSendsInsertsAndConfirms)
{
    pressRecordKey();
    speak(0.1);
    EXPECT_TRUE(sounds.played.empty()) << "feedback waits 0.12 s";
    speak(0.1);
    EXPECT_EQ(sounds.played, std::vector<std::string> { "Tink" });
    EXPECT_EQ(status.images.back().symbol, "mic.fill");
    EXPECT_EQ(status.images.back().tint, HUD::accent());
    EXPECT_EQ(barTexts().back(), listening);
    EXPECT_TRUE(hotKeys.isRegistered(53, 0) && hotKeys.isRegistered(53, 0x1800)) << "Esc while cancellable";
    ASSERT_FALSE(http.sent("/health").empty()) << "the connection is warmed while the user speaks";
    EXPECT_TRUE(Updater::shared().isBusy()) << "no update while recording";

    speak(0.6);
    EXPECT_EQ(status.symbol(), "mic") << "the icon pulses every 0.55 s";
    releaseRecordKey();
    EXPECT_EQ(barTexts().back(), sending);
    EXPECT_EQ(app->latestResult().lastResultStatus, "音声を処理しています");
    EXPECT_FALSE(hotKeys.isRegistered(53, 0));
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(field->value, u"こんにちは。");
    EXPECT_EQ(sounds.played, (std::vector<std::string> { "Tink", "Pop" }));
    EXPECT_EQ(app->latestResult().lastResultStatus, "入力しました");
    EXPECT_EQ(app->latestResult().lastResultText, "こんにちは。");
    EXPECT_EQ(barRequests().back().kind, Kind::done);
    EXPECT_EQ(status.symbol(), "checkmark.circle.fill");
    advance(0.9);
    EXPECT_EQ(status.symbol(), "mic.fill");
    EXPECT_TRUE(status.images.back().isTemplate);
    EXPECT_EQ(processingFinishedCount(), 1u);

    auto requests = service.received("/api/dictate");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, "plain");
    EXPECT_FALSE(requests[0].vocab.has_value());
    EXPECT_TRUE(service.problems().empty());
}

TEST_F(Dictation, WithSoundsOffNothingPlays)
{
    ConfigStore::setPlaySounds(false);
    holdAndSend();
    service.script("/api/dictate", ScriptedAnswer::json(500, "{}"));
    holdAndSend();
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(service.received("/api/dictate").size(), 2u);
}

TEST_F(Dictation, ATapTurnsIntoHandsFreeAndTheNextPressSends)
{
    pressRecordKey();
    speak(0.2);
    releaseRecordKey();
    EXPECT_EQ(barTexts().back(),
        "🎙 ハンズフリーで聞いています…（そのまま）もう一度 ⌃⌥D "
        "で送信・Escで取り消し");
    speak(3.0);
    EXPECT_EQ(sounds.played, std::vector<std::string> { "Tink" }) << "one start sound only";
    EXPECT_TRUE(service.received("/api/dictate").empty());

    pressRecordKey();
    releaseRecordKey();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(field->value, u"こんにちは。");
    EXPECT_EQ(processingFinishedCount(), 1u);
}

TEST_F(Dictation, EscCancelsWithoutSendingEvenBeforeTheListeningText)
{
    pressRecordKey();
    advance(0.05);
    ASSERT_TRUE(hotKeys.press(53, 0));
    EXPECT_EQ(lastBarShow()->text, "↩️ 録音を取り消しました（送信していません）");
    EXPECT_EQ(lastBarShow()->color, HUD::warnColor());
    EXPECT_EQ(lastBarShow()->seconds, 1.5);
    EXPECT_EQ(app->latestResult().lastResultStatus, "録音を取り消しました");
    EXPECT_FALSE(hotKeys.isRegistered(53, 0)) << "no Esc grab outside a recording";
    releaseRecordKey();
    advance(2.0);
    EXPECT_TRUE(sounds.played.empty()) << "the feedback never came";
    EXPECT_TRUE(service.received("/api/dictate").empty());
    EXPECT_EQ(field->value, u"");
}

TEST_F(Dictation, TheRecordingLimitPausesForConfirmationAndTheKeySendsIt)
{
    pressRecordKey();
    speak(0.2);
    releaseRecordKey(); // hands-free
    speak(1.0);
    advance(600);
    EXPECT_EQ(app->pushToTalk().state, PTTState::awaitingConfirmation());
    EXPECT_EQ(sounds.played, (std::vector<std::string> { "Tink", "Pop" }));
    EXPECT_EQ(barRequests().back().kind, Kind::awaitingConfirmation);
    EXPECT_EQ(barTexts().back(), "録音が10分になったため停止しました。↑ または ⌃⌥D を押すと確定、Escで取り消します。");
    EXPECT_EQ(status.symbol(), "mic.fill");
    EXPECT_TRUE(hotKeys.isRegistered(53, 0)) << "still cancellable";

    pressRecordKey();
    releaseRecordKey();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(field->value, u"こんにちは。");
    EXPECT_EQ(service.received("/api/dictate").size(), 1u);
    EXPECT_EQ(processingFinishedCount(), 1u);
}

TEST_F(Dictation, UnusableRecordingsAreNeverSent)
{
    struct Case {
        const char* name;
        double spoken;
        const char* bar;
        const char* status;
        platform::Color color;
    };
    const Case cases[] = {
        { "0.2 s", 0.2, "⚠️ うまく聞き取れませんでした（もう一度お試しください）",
            "音声を確認できませんでした", HUD::warnColor() },
        // 48 kbit/s reaches 4,500,000 bytes after 750 s: samples arrive faster than real time here.
        { "too large", 800,
            "⚠️ "
            "録音データが大きすぎるため、送信できませんでした。短く区切って話してください。",
            "文章を作成できませんでした", HUD::errorColor() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t before = processingFinishedCount();
        pressRecordKey();
        advance(0.1);
        releaseRecordKey(); // hands-free
        microphone.feed(sineWave({ 16000, 1 }, c.spoken, 0.3));
        advance(0.1);
        pressRecordKey();
        releaseRecordKey();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(lastBarShow()->text, c.bar);
        EXPECT_EQ(lastBarShow()->color, c.color);
        EXPECT_EQ(app->latestResult().lastResultStatus, c.status);
        EXPECT_EQ(processingFinishedCount(), before + 1);
    }
    EXPECT_TRUE(service.received("/api/dictate").empty());
    EXPECT_EQ(notifications.delivered.size(), 1u) << "only the failure is notified";
    EXPECT_EQ(sounds.played.back(), "Basso");
}

TEST_F(Dictation, MicrophoneProblemsAtAStartByTheBackupKey)
{
    microphone.status = platform::MicrophoneAuthorization::denied;
    pressRecordKey();
    EXPECT_FALSE(app->pushToTalk().isRecording());
    EXPECT_EQ(
        lastBarShow()->text, "⚠️ 声を拾えませんでした（マイクの許可をご確認ください）");
    ASSERT_FALSE(workspace.panes.empty());
    EXPECT_EQ(workspace.panes.back().anchor, "Privacy_Microphone");
    EXPECT_EQ(app->latestResult().lastResultDetail, "マイクのアクセスが許可されていません。");
    releaseRecordKey();

    microphone.status = platform::MicrophoneAuthorization::notDetermined;
    microphone.startFails = true;
    pressRecordKey();
    EXPECT_EQ(
        lastBarShow()->text, "⚠️ 声を拾えませんでした（マイクの権限をご確認ください）");
    EXPECT_EQ(notifications.delivered.back().second, "録音を開始できませんでした。マイクの権限をご確認ください。");
    EXPECT_EQ(app->pushToTalk().state, PTTState::idle());
    releaseRecordKey();
    EXPECT_FALSE(hotKeys.isRegistered(53, 0));
}

TEST_F(Dictation, AFailedRequestIsShownNotifiedAndSounded)
{
    service.script("/api/dictate", ScriptedAnswer::json(400, R"({"message":"音声が長すぎます。"})"));
    holdAndSend();
    const HUD::Request* shown = lastBarShow();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "⚠️ 音声が長すぎます。");
    EXPECT_EQ(shown->color, HUD::errorColor());
    EXPECT_EQ(shown->seconds, 4.0);
    EXPECT_EQ(notifications.delivered.back(),
        (std::pair<std::string, std::string> { "VESKARO Voice", "音声が長すぎます。" }));
    EXPECT_EQ(sounds.played.back(), "Basso");
    EXPECT_EQ(app->latestResult().lastResultStatus, "文章を作成できませんでした");
    ASSERT_TRUE(app->latestResult().lastResultDetail);
    EXPECT_TRUE(app->latestResult().lastResultDetail->starts_with("音声が長すぎます。\n"))
        << "message, then the diagnostic";
    EXPECT_EQ(status.symbol(), "mic.fill");
    EXPECT_EQ(processingFinishedCount(), 1u);
    EXPECT_EQ(field->value, u"");
}

TEST_F(Dictation, ResultsAreNormalisedByWritingMode)
{
    struct Case {
        const char* mode;
        const char* answer;
        std::u16string inserted;
    };
    const Case cases[] = {
        { "plain", "一行目。\r\n\r\n二行目。\n", u"一行目。 二行目。" },
        { "chat", "  了解です\t 明日\n", u"了解です 明日" },
        { "mail", "\n　お世話になります。\n\nよろしくお願いします。　\n",
            u"お世話になります。\n\nよろしくお願いします。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ConfigStore::setMode(c.mode);
        field->set(u"", { 0, 0 });
        service.script("/api/dictate", ScriptedAnswer::text(c.answer));
        holdAndSend();
        EXPECT_EQ(field->value, c.inserted);
        EXPECT_EQ(service.received("/api/dictate").back().mode, c.mode);
    }
}

TEST_F(Dictation, AnEmptyTextIsReportedAndNothingIsInserted)
{
    service.script("/api/dictate", ScriptedAnswer::text(" \n\r\n "));
    holdAndSend();
    EXPECT_EQ(app->latestResult().lastResultStatus, "声を聞き取れませんでした");
    EXPECT_EQ(lastBarShow()->text, "声を聞き取れませんでした");
    EXPECT_EQ(lastBarShow()->color, HUD::warnColor());
    EXPECT_EQ(app->latestResult().lastResultText, "");
    EXPECT_TRUE(field->writes.empty());
    EXPECT_EQ(processingFinishedCount(), 1u);
}

TEST_F(Dictation, EveryInsertionOutcomeGetsItsStatusAndBarMessage)
{
    struct Case {
        const char* name;
        std::function<void(FakeElement&)> prepare;
        const char* status;
        const char* barStart;
        bool retry;
    };
    const Case cases[] = {
        { "inserted", [](FakeElement&) {}, "入力しました", nullptr, false },
        { "blocked", [](FakeElement&) { desktop().workspace.frontmost.reset(); }, "文章を入力できませんでした",
            "前面のアプリを取得できません。", true },
        { "uncertain", [](FakeElement& f) { f.reflectDelay = 5.0; }, "入力結果を確認できませんでした",
            "入力イベントは送信しましたが", false },
        { "sent without read-back",
            [](FakeElement& f) {
                f.settable.erase("AXSelectedText");
                f.readErrors["AXValue"] = platform::AXError::noValue;
            },
            "入力キーを送りました（反映は未確認）", "入力キーを送りました。入力欄を確認してください。", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field = openField(u"");
        c.prepare(*field);
        std::size_t before = processingFinishedCount();
        holdAndSend();
        clock().advance(6.0); // a late reflection must not change the outcome
        EXPECT_EQ(app->latestResult().lastResultStatus, c.status);
        EXPECT_EQ(app->latestResult().retryEnabled, c.retry);
        EXPECT_TRUE(app->latestResult().lastResultDetail.has_value()) << "the diagnostic line is kept";
        if (c.barStart) {
            EXPECT_TRUE(lastBarShow()->text.starts_with(c.barStart)) << lastBarShow()->text;
            EXPECT_EQ(lastBarShow()->color, HUD::warnColor());
        }
        EXPECT_EQ(processingFinishedCount(), before + 1);
    }
}

TEST_F(Dictation, ThePracticeStepOfAKeyGuideWindowTakesTheTextInsteadOfTheField)
{
    auto& guide = OnboardingWindowController::shared();
    guide.show(OnboardingStep::practice);
    holdAndSend();
    EXPECT_EQ(guide.model().practiceText(), "こんにちは。");
    EXPECT_EQ(guide.model().helloResult(), PracticeTask::Result::matched);
    EXPECT_TRUE(field->writes.empty());
    EXPECT_EQ(app->latestResult().lastResultStatus, "入力しました（はじめかたの練習）");
    EXPECT_EQ(barRequests().back().kind, Kind::done);
    EXPECT_EQ(processingFinishedCount(), 1u);

    guideWindows.last->resignKey();
    holdAndSend();
    EXPECT_EQ(field->value, u"こんにちは。") << "a guide window that is not key takes nothing";
    EXPECT_EQ(guide.model().practiceText(), "こんにちは。");
    EXPECT_EQ(processingFinishedCount(), 2u);
}

TEST_F(Dictation, PasteLastInsertsTheLatestTextAgainOnlyWhileIdle)
{
    hotKeys.press(9, 0x1100);
    EXPECT_EQ(lastBarShow()->text, "貼り付けられる文章がまだありません");

    desktop().workspace.frontmost.reset();
    holdAndSend();
    ASSERT_TRUE(app->latestResult().retryEnabled);

    auto second = openField(u"");
    pressRecordKey();
    ASSERT_TRUE(hotKeys.press(9, 0x1100));
    advance(0.5);
    EXPECT_TRUE(second->writes.empty()) << "nothing during a recording";
    ASSERT_TRUE(hotKeys.press(53, 0));
    releaseRecordKey();

    clearBarRequests();
    ASSERT_TRUE(hotKeys.press(9, 0x1100));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(second->value, u"こんにちは。");
    EXPECT_EQ(app->latestResult().lastResultStatus, "入力しました");
    EXPECT_EQ(service.received("/api/dictate").size(), 1u) << "paste-last sends nothing";
}

TEST_F(Dictation, UndoWorksInsideFiveSecondsOnly)
{
    struct Case {
        double after;
        bool undone;
    };
    for (const Case c : { Case { 4.9, true }, Case { 5.0, false } }) {
        SCOPED_TRACE(c.after);
        field = openField(u"メモ：");
        holdAndSend();
        ASSERT_EQ(field->value, u"メモ：こんにちは。");
        sounds.played.clear();
        advance(c.after);
        ASSERT_TRUE(hotKeys.press(6, 0x1800));
        if (c.undone) {
            EXPECT_EQ(field->value, u"メモ：");
            EXPECT_EQ(lastBarShow()->text, "取り消しました");
            EXPECT_EQ(sounds.played, std::vector<std::string> { "Pop" });
            hotKeys.press(6, 0x1800);
        }
        EXPECT_EQ(lastBarShow()->text, "直前の入力を確認できません。入力先の取り消し操作を使ってください。");
        EXPECT_EQ(app->latestResult().lastResultStatus, "入力しました") << "undo writes no status";
    }
}

// While ⌃⌥Z is held the key grab takes the focus from the field; the undo waits for it to come back.
TEST_F(Dictation, UndoWaitsBrieflyForTheFieldToBeFocusedAgain)
{
    for (bool comesBack : { true, false }) {
        SCOPED_TRACE(comesBack);
        field = openField(u"メモ：");
        holdAndSend();
        ASSERT_EQ(field->value, u"メモ：こんにちは。");
        auto elsewhere = desktop().accessibility.addField(field->pid, u"");
        ASSERT_TRUE(hotKeys.press(6, 0x1800));
        advance(0.3);
        EXPECT_EQ(field->value, u"メモ：こんにちは。") << "nothing happens while the field is not focused";
        if (comesBack)
            desktop().accessibility.focus(field);
        advance(3.0);
        if (comesBack) {
            EXPECT_EQ(field->value, u"メモ：");
            EXPECT_EQ(lastBarShow()->text, "取り消しました");
        } else {
            EXPECT_EQ(field->value, u"メモ：こんにちは。");
            EXPECT_EQ(lastBarShow()->text, "入力先かカーソル位置が変わったため、取り消しを止めました");
        }
    }
}

// The wait for the field ends with the undo window: a field that comes back later is left alone, and
// the user is told when the window closes, not later.
TEST_F(Dictation, UndoNeverWaitsPastTheFiveSecondWindow)
{
    field = openField(u"メモ：");
    holdAndSend();
    auto elsewhere = desktop().accessibility.addField(field->pid, u"");
    advance(4.9);
    ASSERT_TRUE(hotKeys.press(6, 0x1800));
    advance(0.1);
    EXPECT_EQ(lastBarShow()->text, "入力先かカーソル位置が変わったため、取り消しを止めました");
    advance(1.4);
    desktop().accessibility.focus(field); // 6.4 s after the insertion
    advance(3.0);
    EXPECT_EQ(field->value, u"メモ：こんにちは。");
}

// A clipboard that could not be put back after the outcome was shown reaches the last result's detail
// with the insertion it belongs to, also when later dictations have ended meanwhile.
TEST_F(Dictation, AClipboardLostLateIsReportedWithTheInsertionItBelongsTo)
{
    for (bool laterDictation : { false, true }) {
        SCOPED_TRACE(laterDictation ? "a later dictation ended first" : "no later dictation");
        desktop().pasteboard.copyText("ユーザーのコピー");
        // A listed application takes the paste path; the clipboard refuses writes from the paste on.
        desktop().openField(laterDictation ? 201 : 200, u"", { 0, 0 }, "com.microsoft.vscode");
        desktop().afterKeyDown = [](int) { desktop().pasteboard.refuseWrites = true; };
        holdAndSend();
        desktop().afterKeyDown = nullptr;
        ASSERT_EQ(app->latestResult().lastResultStatus, "入力結果を確認できませんでした");
        if (laterDictation) {
            field = openField(u"");
            service.script("/api/dictate", ScriptedAnswer::text("二つ目の文章です。"));
            holdAndSend();
            ASSERT_EQ(app->latestResult().lastResultStatus, "入力しました");
        }
        const std::string shownDetail = *app->latestResult().lastResultDetail;

        advance(pendingRestoreLimit + 1);
        ASSERT_TRUE(DirectTextInput::unrestoredClipboard());
        const std::string line = *DirectTextInput::unrestoredClipboard()->diagnostic;
        EXPECT_NE(line.find("clipboard=遅延復元失敗"), std::string::npos);
        std::string expected
            = laterDictation ? shownDetail + "\n以前の入力「こんにちは。」の診断：" + line : shownDetail + "\n" + line;
        EXPECT_EQ(app->latestResult().detail(), expected);

        if (laterDictation) {
            service.script("/api/dictate", ScriptedAnswer::text("三つ目です。"));
            holdAndSend();
            EXPECT_NE(
                app->latestResult().detail()->find("以前の入力「こんにちは。」の診断：" + line), std::string::npos)
                << "a later result does not hide it";
        }
        desktop().pasteboard.refuseWrites = false;
    }
}

TEST_F(Dictation, SleepDuringAHoldCancelsTheRecording)
{
    pressRecordKey();
    advance(0.5);
    session.send(platform::SessionEvent::willSleep);
    EXPECT_EQ(app->pushToTalk().state, PTTState::idle());
    EXPECT_EQ(lastBarShow()->text, "↩️ 録音を取り消しました（送信していません）");
    releaseRecordKey();
    pressRecordKey();
    EXPECT_TRUE(app->pushToTalk().isRecording()) << "the next press starts afresh";
    speak(1.0);
    releaseRecordKey();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(service.received("/api/dictate").size(), 1u);
}

TEST_F(Dictation, APressWhileProcessingOnlySaysBusy)
{
    service.script("/api/dictate", ScriptedAnswer::stall());
    pressRecordKey();
    speak(1.0);
    releaseRecordKey();
    pressRecordKey();
    EXPECT_EQ(lastBarShow()->text,
        "✍️ まだ前の文章を整えています…（終わってからもう一度どうぞ）");
    releaseRecordKey();
    EXPECT_TRUE(app->isBusy());
}

TEST_F(Dictation, AnswersAfterTheControllerIsGoneDoNothing)
{
    service.script("/api/dictate", ScriptedAnswer::json(200, R"({"text":"遅い答え"})"));
    pressRecordKey();
    speak(1.0);
    releaseRecordKey();
    std::weak_ptr<AppDelegate> weak = app;
    app.reset();
    EXPECT_TRUE(weak.expired()) << "nothing but the owner keeps the controller";
    EXPECT_TRUE(Updater::shared().isBusy()) << "a controller that is gone counts as busy";
    clock().waitUntil([&] { return service.received("/api/dictate").size() == 1; }, 10);
    clock().advance(2.0);
    EXPECT_EQ(field->value, u"");
}

} // namespace
