#include "onboarding/OnboardingModel.h"

#include "app/InputAccess.h"
#include "app/LaunchOptions.h"
#include "bar/HUD.h"
#include "config/ConfigStore.h"
#include "keys/KeyNames.h"
#include "keys/KeyboardSettings.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/LaunchArguments.h"
#include "platform/Workspace.h"
#include "settings/VoiceSettingsWindowController.h"
#include "vocabulary/UnicodeText.h"

namespace veskaro {

using platform::MicrophoneAuthorization;

namespace {

MicrophoneAuthorization liveMicrophone()
{
    return OnboardingModel::previewAsNew() ? MicrophoneAuthorization::notDetermined
                                           : platform::audioCapture().authorizationStatus();
}

bool liveTrust() { return !OnboardingModel::previewAsNew() && InputAccess::isAccessibilityTrusted(false); }

bool counts(std::optional<PracticeTask::Result> result)
{
    return result == PracticeTask::Result::matched || result == PracticeTask::Result::different;
}

// Runs `work` on the model if it still exists.
template <class Work> platform::Task weakly(const std::shared_ptr<OnboardingModel*>& self, Work work)
{
    return [weak = std::weak_ptr<OnboardingModel*>(self), work] {
        if (auto strong = weak.lock())
            work(**strong);
    };
}

} // namespace

OnboardingModel::OnboardingModel()
    : microphone_(liveMicrophone())
    , accessibilityTrusted_(liveTrust())
    , globeKeyOK_(KeyboardSettings::globeKeyDoesNothing())
    , floatingBarShown_(ConfigStore::showFloatingBar())
    , bindings_(ConfigStore::keyBindings())
    , self_(std::make_shared<OnboardingModel*>(this))
{
}

OnboardingModel::~OnboardingModel()
{
    if (timer_)
        timer_->cancel();
    if (autoAdvance_)
        autoAdvance_->cancel();
}

bool OnboardingModel::isPreview() { return hasArgument(platform::launchArguments(), "--ui-preview"); }

bool OnboardingModel::previewAsNew() { return isPreview() && hasArgument(platform::launchArguments(), "--as-new"); }

OnboardingModel::ObserverToken OnboardingModel::observe(Observer observer)
{
    const ObserverToken token = nextToken_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void OnboardingModel::unobserve(ObserverToken token) { observers_.erase(token); }

void OnboardingModel::notify(Field field)
{
    // An observer may add or remove observers while it is told.
    const auto observers = observers_;
    for (const auto& [token, observer] : observers)
        if (observers_.contains(token))
            observer(field);
}

template <class T> void OnboardingModel::publish(T& field, const T& value, Field which)
{
    if (field == value)
        return;
    field = value;
    notify(which);
}

void OnboardingModel::setKeyDemo(DemoScenario scenario) { publish(keyDemo_, scenario, Field::keyDemo); }

void OnboardingModel::setPracticeHelpShown(bool shown) { publish(practiceHelpShown_, shown, Field::practiceHelpShown); }

OnboardingStatus OnboardingModel::status() const
{
    return { microphone_ == MicrophoneAuthorization::authorized, accessibilityTrusted_, bindings_.usesFn(), globeKeyOK_,
        counts(helloResult_) };
}

bool OnboardingModel::canContinue() const { return OnboardingFlow::canContinue(step_, status()); }

void OnboardingModel::attentionForPractice()
{
    HUD::shared().setAttention(step_ == OnboardingStep::practice && !status().practiceDone);
}

void OnboardingModel::go(OnboardingStep step)
{
    if (autoAdvance_) {
        autoAdvance_->cancel();
        autoAdvance_.reset();
    }
    publish(step_, step, Field::step);
    attentionForPractice();
}

void OnboardingModel::start()
{
    refresh();
    if (!timer_)
        timer_ = platform::mainQueue().scheduleRepeating(
            pollInterval, weakly(self_, [](OnboardingModel& model) { model.refresh(); }));
}

void OnboardingModel::stop()
{
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    if (autoAdvance_) {
        autoAdvance_->cancel();
        autoAdvance_.reset();
    }
    HUD::shared().setAttention(false);
}

void OnboardingModel::refresh()
{
    const OnboardingStatus before = status();
    publish(microphone_, liveMicrophone(), Field::microphone);
    publish(accessibilityTrusted_, liveTrust(), Field::accessibilityTrusted);
    publish(globeKeyOK_, KeyboardSettings::globeKeyDoesNothing(), Field::globeKeyOK);
    publish(floatingBarShown_, ConfigStore::showFloatingBar(), Field::floatingBarShown);
    publish(bindings_, ConfigStore::keyBindings(), Field::bindings);
    if (!OnboardingFlow::shouldAutoAdvance(step_, before, status()))
        return;
    if ((step_ == OnboardingStep::accessibility || step_ == OnboardingStep::globeKey) && bringToFront)
        bringToFront();
    if (autoAdvance_)
        autoAdvance_->cancel();
    autoAdvance_
        = platform::mainQueue().asyncAfter(autoAdvanceDelay, weakly(self_, [step = step_](OnboardingModel& model) {
              model.autoAdvance_.reset();
              if (model.step_ == step)
                  model.advanceOrFinish();
          }));
}

void OnboardingModel::advanceOrFinish()
{
    if (auto next = OnboardingFlow::next(step_, status())) {
        go(*next);
        return;
    }
    finish();
}

void OnboardingModel::goNext() { advanceOrFinish(); }

void OnboardingModel::finish()
{
    HUD::shared().setAttention(false);
    if (onFinish)
        onFinish();
}

void OnboardingModel::goBack()
{
    if (auto previous = OnboardingFlow::previous(step_, status()))
        go(*previous);
}

void OnboardingModel::finishInNotes()
{
    finish();
    platform::workspace().openApplication(notesApplication);
}

void OnboardingModel::requestMicrophone()
{
    if (microphone_ != MicrophoneAuthorization::notDetermined) {
        platform::workspace().openSettingsPane("com.apple.preference.security", "Privacy_Microphone");
        return;
    }
    platform::audioCapture().requestAccess([weak = std::weak_ptr<OnboardingModel*>(self_)](bool) {
        platform::mainQueue().async([weak] {
            if (auto strong = weak.lock())
                (*strong)->refresh();
        });
    });
}

void OnboardingModel::openAccessibility() { InputAccess::openAccessibilitySettings(); }

void OnboardingModel::openKeyboardSettings() { KeyboardSettings::open(); }

void OnboardingModel::showFloatingBar()
{
    ConfigStore::setShowFloatingBar(true);
    HUD::shared().showIdle();
    VoiceSettingsWindowController::shared().reload();
    refresh();
    attentionForPractice();
}

void OnboardingModel::receivePractice(const std::string& dictated)
{
    const std::string text(unicode::trimWhitespaceAndNewlines(dictated));
    if (text.empty())
        return;
    if (!counts(helloResult_))
        publish(helloResult_, std::optional(PracticeTask::hello().evaluate(text)), Field::helloResult);
    else if (!cleanupResult_)
        publish(cleanupResult_, std::optional(PracticeTask::cleanup().evaluate(text)), Field::cleanupResult);
    publish(practiceText_, practiceText_.empty() ? text : practiceText_ + "\n" + text, Field::practiceText);
    practiceArrivedAt_ = platform::uptime();
    notify(Field::practiceArrivedAt);
    setPracticeHelpShown(false);
    HUD::shared().setAttention(false);
}

void OnboardingModel::resetPractice()
{
    publish(helloResult_, std::optional<PracticeTask::Result>(), Field::helloResult);
    publish(cleanupResult_, std::optional<PracticeTask::Result>(), Field::cleanupResult);
    publish(practiceText_, std::string(), Field::practiceText);
    publish(practiceArrivedAt_, distantPast, Field::practiceArrivedAt);
    HUD::shared().setAttention(step_ == OnboardingStep::practice);
}

std::vector<std::string> OnboardingModel::caps(DemoKeyRole role) const
{
    switch (role) {
    case DemoKeyRole::activate:
        return caps(bindings_.activate.empty() ? KeyCombo::controlOptionD : bindings_.activate.front());
    case DemoKeyRole::handsFree:
        if (bindings_.handsFree.empty())
            return caps(DemoKeyRole::activate);
        return caps(bindings_.handsFree.front());
    case DemoKeyRole::cancel:
        return { "esc" };
    case DemoKeyRole::pasteLast:
        break;
    }
    return caps(KeyCombo::pasteLast);
}

std::vector<std::string> OnboardingModel::caps(const KeyCombo& combo)
{
    std::vector<std::string> labels;
    auto add = [&](const auto& order) {
        for (ModifierKey::Value modifier : order)
            if (combo.modifiers.contains(modifier))
                labels.emplace_back(ModifierKey(modifier).symbol());
    };
    if (combo.isModifierOnly())
        add(ModifierKey::sided);
    else
        add(ModifierKey::unsided);
    if (combo.keyCode)
        labels.push_back(KeyNames::name(*combo.keyCode));
    return labels;
}

} // namespace veskaro
