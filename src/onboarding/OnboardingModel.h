#pragma once

#include "keys/KeyBindings.h"
#include "onboarding/DemoScenario.h"
#include "onboarding/OnboardingStatus.h"
#include "onboarding/OnboardingStep.h"
#include "onboarding/PracticeTask.h"
#include "platform/AudioCapture.h"
#include "platform/Dispatch.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The state and behaviour of the first-run guide: the step shown, the live permissions and settings it
// deals with, the key bindings, and the practice. While the guide is open it polls the system, moves on
// by itself when the permission the step asks for has just been granted, and judges the practice
// dictations. It shows nothing itself: the guide's views observe it and call its operations.
// Main thread only.
class OnboardingModel {
public:
    // The published fields; an observer is told which one changed, after the change.
    enum class Field {
        step,
        keyDemo,
        microphone,
        accessibilityTrusted,
        globeKeyOK,
        floatingBarShown,
        bindings,
        helloResult,
        cleanupResult,
        practiceHelpShown,
        practiceText,
        practiceArrivedAt,
    };
    using Observer = std::function<void(Field)>;
    using ObserverToken = std::uint64_t;

    // Reads the live state once.
    OnboardingModel();
    ~OnboardingModel();
    OnboardingModel(const OnboardingModel&) = delete;
    OnboardingModel& operator=(const OnboardingModel&) = delete;

    ObserverToken observe(Observer observer);
    void unobserve(ObserverToken token);

    OnboardingStep step() const { return step_; }
    DemoScenario keyDemo() const { return keyDemo_; }
    void setKeyDemo(DemoScenario scenario);
    platform::MicrophoneAuthorization microphone() const { return microphone_; }
    bool accessibilityTrusted() const { return accessibilityTrusted_; }
    bool globeKeyOK() const { return globeKeyOK_; }
    bool floatingBarShown() const { return floatingBarShown_; }
    const KeyBindings& bindings() const { return bindings_; }
    std::optional<PracticeTask::Result> helloResult() const { return helloResult_; }
    std::optional<PracticeTask::Result> cleanupResult() const { return cleanupResult_; }
    bool practiceHelpShown() const { return practiceHelpShown_; }
    void setPracticeHelpShown(bool shown);
    // The practice dictations received, one per line.
    const std::string& practiceText() const { return practiceText_; }
    // Uptime of the latest practice dictation's arrival; minus infinity before any.
    double practiceArrivedAt() const { return practiceArrivedAt_; }

    OnboardingStatus status() const;
    bool canContinue() const;
    bool isPolling() const { return timer_ != nullptr; }
    bool hasPendingAutoAdvance() const { return autoAdvance_ != nullptr; }

    // Set by the window controller: activate and bring the guide to the front; close the guide.
    std::function<void()> bringToFront;
    std::function<void()> onFinish;

    void go(OnboardingStep step);
    void start();
    void stop();
    void refresh();
    void goNext();
    void finish();
    void goBack();
    void finishInNotes();
    void requestMicrophone();
    void openAccessibility();
    void openKeyboardSettings();
    void showFloatingBar();
    // One dictation result on the practice step.
    void receivePractice(const std::string& text);
    void resetPractice();

    // The keycap labels that stand for a role in the demonstrations, from the current bindings.
    std::vector<std::string> caps(DemoKeyRole role) const;
    // The keycap labels of one combination: its modifiers in display order, then its key's name.
    static std::vector<std::string> caps(const KeyCombo& combo);

    // Both taken from the launch arguments: a preview launch, and one that shows a new user's view.
    static bool isPreview();
    static bool previewAsNew();

    static constexpr double pollInterval = 0.8;
    static constexpr double autoAdvanceDelay = 1.1;
    static constexpr double distantPast = -std::numeric_limits<double>::infinity();
    // What the finished guide opens so the user can try dictation at once.
    static constexpr const char* notesApplication = "/System/Applications/Notes.app";

private:
    template <class T> void publish(T& field, const T& value, Field which);
    void notify(Field field);
    void attentionForPractice();
    void advanceOrFinish();

    OnboardingStep step_ = OnboardingStep::welcome;
    DemoScenario keyDemo_ = DemoScenario::holdToTalk;
    platform::MicrophoneAuthorization microphone_;
    bool accessibilityTrusted_;
    bool globeKeyOK_;
    bool floatingBarShown_;
    KeyBindings bindings_;
    std::optional<PracticeTask::Result> helloResult_;
    std::optional<PracticeTask::Result> cleanupResult_;
    bool practiceHelpShown_ = false;
    std::string practiceText_;
    double practiceArrivedAt_ = distantPast;

    platform::WorkItemPtr timer_;
    platform::WorkItemPtr autoAdvance_;
    std::map<ObserverToken, Observer> observers_;
    ObserverToken nextToken_ = 1;
    // Work posted for later holds this weakly: the model may be gone when it runs.
    std::shared_ptr<OnboardingModel*> self_;
};

} // namespace veskaro
