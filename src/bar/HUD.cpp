#include "bar/HUD.h"

#include "config/ConfigStore.h"
#include "keys/KeyBindings.h"
#include "platform/MotionPreference.h"
#include "platform/MouseEventMonitors.h"
#include "vocabulary/UnicodeText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace veskaro {

namespace {

constexpr std::string_view barName = "VESKARO Voice、";
constexpr double noScreenMaximumWidth = 580;
constexpr double screenSideRoom = 60; // left free beside the widest bar
constexpr double minimumMaximumWidth = 160;
constexpr double bottomGap = 10; // between the window and the bottom of the visible frame

// The leading symbols a shown text loses, in the order they are tried. Each is one whole character:
// a marker followed by another variation selector is another character, and stays.
constexpr std::array<std::string_view, 9> markers { "\u2705", "\u26A0\uFE0F", "\U0001F4CB", "\u21A9\uFE0F",
    "\U0001F512", "\U0001F399", "\u270D\uFE0F", "\U0001F4D6", "\u23F1" };

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

VoiceHUDPhase phaseFor(const std::string& text, const platform::Color& color)
{
    if (color == HUD::errorColor())
        return VoiceHUDPhase::error;
    if (color == HUD::warnColor())
        return VoiceHUDPhase::warning;
    if (color == HUD::successColor() || unicode::firstCharacter(text) == markers[0])
        return VoiceHUDPhase::success;
    if (contains(text, "聞いています") || contains(text, "録音中") || contains(text, "ハンズフリーで"))
        return VoiceHUDPhase::recording;
    if (contains(text, "整えています"))
        return VoiceHUDPhase::processing;
    return VoiceHUDPhase::message;
}

std::string cleanMessage(const std::string& text)
{
    std::string_view trimmed = unicode::trimWhitespaceAndNewlines(text);
    const std::string_view first = unicode::firstCharacter(trimmed);
    if (std::find(markers.begin(), markers.end(), first) == markers.end())
        return std::string(trimmed);
    return std::string(unicode::trimBlanks(trimmed.substr(first.size())));
}

} // namespace

HUD& HUD::shared()
{
    // Never destroyed: its window must not outlive the toolkit at exit.
    static auto* instance = new std::shared_ptr<HUD>(create());
    return **instance;
}

std::shared_ptr<HUD> HUD::create(VoiceHUDPanelFactory panels)
{
    std::shared_ptr<HUD> hud(new HUD);
    hud->panels_ = std::move(panels);
    std::weak_ptr<HUD> weak = hud;
    hud->model_.onToggleMenu = [weak] {
        if (auto strong = weak.lock())
            strong->toggleModeMenu();
    };
    hud->model_.onSelectMode = [weak](const std::string& key) {
        if (auto strong = weak.lock())
            strong->selectMode(key);
    };
    return hud;
}

void HUD::setPanelFactory(VoiceHUDPanelFactory panels)
{
    if (postedToMain([panels](HUD& hud) { hud.setPanelFactory(panels); }))
        return;
    panel_.reset();
    panels_ = std::move(panels);
}

bool HUD::postedToMain(std::function<void(HUD&)> operation)
{
    if (platform::isMainThread())
        return false;
    platform::mainQueue().async([weak = weak_from_this(), operation = std::move(operation)] {
        if (auto strong = weak.lock())
            operation(*strong);
    });
    return true;
}

template <class Task> void HUD::after(double seconds, Task task)
{
    platform::mainQueue().asyncAfter(seconds, [weak = weak_from_this(), task = std::move(task)] {
        if (auto strong = weak.lock())
            task(*strong);
    });
}

void HUD::report(Request::Kind kind, const std::string& text, platform::Color color, std::optional<double> seconds)
{
    if (requestObserver_)
        requestObserver_({ kind, text, color, seconds });
}

double HUD::motionDelay(double seconds) { return platform::reduceMotion() ? 0 : seconds; }

VoiceHUDAnimation HUD::menuSpring()
{
    return platform::reduceMotion() ? VoiceHUDAnimation {}
                                    : VoiceHUDAnimation::spring(menuSpringResponse, menuSpringDamping);
}

std::string HUD::idleAccessibilityText() const
{
    return std::string(barName) + "待機中。" + ConfigStore::keyBindings().activateName() + " で音声入力";
}

void HUD::beginDisplay(bool removeMonitor)
{
    if (hideWorkItem_)
        hideWorkItem_->cancel();
    ++displayGeneration_;
    hiddenByHide_ = false;
    if (removeMonitor)
        removeOutsideClickMonitor();
}

void HUD::scheduleHide(std::optional<double> seconds)
{
    if (!seconds)
        return;
    hideWorkItem_ = platform::mainQueue().asyncAfter(*seconds, [weak = weak_from_this()] {
        if (auto strong = weak.lock())
            strong->hide();
    });
}

void HUD::show(const std::string& text, platform::Color color, std::optional<double> autoHideAfter)
{
    if (postedToMain([=](HUD& hud) { hud.show(text, color, autoHideAfter); }))
        return;
    report(Request::Kind::show, text, color, autoHideAfter);
    beginDisplay();
    const VoiceHUDPhase phase = phaseFor(text, color);
    model_.setPhase(phase);
    model_.setMessage(cleanMessage(text));
    model_.setAccessibilityText(std::string(barName) + text);
    model_.setTint(color);
    switch (phase) {
    case VoiceHUDPhase::recording:
        model_.setHandsFree(contains(text, "ハンズフリー"));
        model_.setLevels(VoiceHUDModel::silentLevels());
        [[fallthrough]];
    case VoiceHUDPhase::processing:
        if (ConfigStore::showFloatingBar())
            sizeAndPresent(phase);
        else
            orderOut();
        break;
    default:
        sizeAndPresent(phase);
        break;
    }
    scheduleHide(autoHideAfter);
}

void HUD::showAwaitingConfirmation(const std::string& text)
{
    if (postedToMain([=](HUD& hud) { hud.showAwaitingConfirmation(text); }))
        return;
    report(Request::Kind::awaitingConfirmation, text, accent(), std::nullopt);
    beginDisplay();
    model_.setPhase(VoiceHUDPhase::awaitingConfirmation);
    model_.setMessage(text);
    model_.setAccessibilityText(std::string(barName) + text);
    model_.setLevels(VoiceHUDModel::silentLevels());
    sizeAndPresent(VoiceHUDPhase::awaitingConfirmation);
}

void HUD::showDone(double autoHideAfter)
{
    if (postedToMain([=](HUD& hud) { hud.showDone(autoHideAfter); }))
        return;
    report(Request::Kind::done, {}, successColor(), autoHideAfter);
    beginDisplay();
    model_.setPhase(VoiceHUDPhase::done);
    model_.setMessage({});
    model_.setAccessibilityText(std::string(barName) + "入力しました");
    model_.setTint(successColor());
    sizeAndPresent(VoiceHUDPhase::done);
    scheduleHide(autoHideAfter);
}

void HUD::showIdle()
{
    if (postedToMain([](HUD& hud) { hud.showIdle(); }))
        return;
    report(Request::Kind::idle, {}, accent(), std::nullopt);
    displayIdle();
}

void HUD::displayIdle()
{
    beginDisplay();
    model_.setPhase(VoiceHUDPhase::idle);
    model_.setAccessibilityText(idleAccessibilityText());
    model_.setLevels(VoiceHUDModel::silentLevels());
    if (ConfigStore::showFloatingBar())
        sizeAndPresent(VoiceHUDPhase::idle);
    else
        orderOut();
}

void HUD::hide()
{
    if (postedToMain([](HUD& hud) { hud.hide(); }))
        return;
    report(Request::Kind::hide, {}, accent(), std::nullopt);
    if (ConfigStore::showFloatingBar())
        displayIdle();
    else
        fadeOut();
}

void HUD::fadeOut()
{
    beginDisplay();
    hiddenByHide_ = true;
    if (!panel_)
        return;
    const std::int64_t generation = displayGeneration_;
    std::weak_ptr<HUD> weak = weak_from_this();
    panel_->animateAlpha(0, motionDelay(fadeDuration), [weak, generation] {
        auto strong = weak.lock();
        if (strong && strong->displayGeneration_ == generation)
            strong->orderOut();
    });
}

void HUD::setAttention(bool on)
{
    if (postedToMain([on](HUD& hud) { hud.setAttention(on); }))
        return;
    model_.setAttention(on);
}

void HUD::refreshVisibility()
{
    if (postedToMain([](HUD& hud) { hud.refreshVisibility(); }))
        return;
    const VoiceHUDPhase phase = model_.phase();
    const bool shown = ConfigStore::showFloatingBar();
    if (!shown
        && (phase == VoiceHUDPhase::idle || phase == VoiceHUDPhase::modeMenu || phase == VoiceHUDPhase::recording
            || phase == VoiceHUDPhase::processing)) {
        removeOutsideClickMonitor();
        if (phase == VoiceHUDPhase::modeMenu)
            model_.setPhase(VoiceHUDPhase::idle);
        orderOut();
        return;
    }
    // A message that was hidden stays hidden; with the bar switched on, the idle bar takes its place.
    if (hiddenByHide_) {
        if (shown)
            displayIdle();
        return;
    }
    sizeAndPresent(phase);
}

void HUD::updateLevel(double level)
{
    if (postedToMain([level](HUD& hud) { hud.updateLevel(level); }))
        return;
    if (model_.phase() != VoiceHUDPhase::recording)
        return;
    const double value = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    std::vector<double> levels = model_.levels();
    if (!levels.empty())
        levels.erase(levels.begin());
    levels.push_back(value);
    const VoiceHUDAnimation animation
        = platform::reduceMotion() ? VoiceHUDAnimation {} : VoiceHUDAnimation::linear(levelAnimationDuration);
    model_.withAnimation(animation, [&] { model_.setLevels(levels); });
}

void HUD::toggleModeMenu()
{
    if (postedToMain([](HUD& hud) { hud.toggleModeMenu(); }))
        return;
    if (model_.phase() == VoiceHUDPhase::modeMenu)
        closeModeMenu();
    else if (model_.phase() == VoiceHUDPhase::idle)
        openModeMenu();
}

void HUD::openModeMenu()
{
    beginDisplay(false);
    model_.setMode(ConfigStore::mode());
    model_.setAccessibilityText(std::string(barName) + "書き方を選ぶ");
    const double menuHeight = VoiceHUDLayout::menuHeight();
    // The window grows first, so that the bar has room to grow into.
    resizePanel(VoiceHUDPhase::modeMenu, VoiceHUDLayout::menuWidth, menuHeight);
    model_.withAnimation(menuSpring(), [&] {
        model_.setPhase(VoiceHUDPhase::modeMenu);
        model_.setWidth(VoiceHUDLayout::menuWidth);
        model_.setHeight(menuHeight);
    });
    removeOutsideClickMonitor();
    if (platform::Installed<platform::MouseEventMonitors>::available())
        outsideClickMonitor_ = platform::mouseEventMonitors().addGlobalMouseDownMonitor([weak = weak_from_this()] {
            if (auto strong = weak.lock())
                strong->closeModeMenu();
        });
}

void HUD::closeModeMenu()
{
    if (model_.phase() != VoiceHUDPhase::modeMenu)
        return;
    removeOutsideClickMonitor();
    const std::int64_t generation = ++displayGeneration_;
    model_.setAccessibilityText(idleAccessibilityText());
    model_.withAnimation(menuSpring(), [&] {
        model_.setPhase(VoiceHUDPhase::idle);
        model_.setWidth(VoiceHUDLayout::idleSize.width);
        model_.setHeight(VoiceHUDLayout::idleSize.height);
    });
    // The bar shrinks inside the large window first; the window follows once the spring has settled.
    after(motionDelay(menuShrinkDelay), [generation](HUD& hud) {
        if (hud.displayGeneration_ == generation && hud.model_.phase() == VoiceHUDPhase::idle)
            hud.resizePanel(VoiceHUDPhase::idle, hud.model_.width(), hud.model_.height());
    });
}

void HUD::selectMode(const std::string& key)
{
    if (model_.phase() != VoiceHUDPhase::modeMenu)
        return;
    if (key != ConfigStore::mode()) {
        ConfigStore::setMode(key);
        model_.setMode(key);
        if (onModeChanged)
            onModeChanged();
    }
    const std::int64_t generation = displayGeneration_;
    after(motionDelay(menuCloseDelay), [generation](HUD& hud) {
        if (hud.displayGeneration_ == generation)
            hud.closeModeMenu();
    });
}

void HUD::removeOutsideClickMonitor()
{
    if (outsideClickMonitor_ && platform::Installed<platform::MouseEventMonitors>::available())
        platform::mouseEventMonitors().removeMonitor(*outsideClickMonitor_);
    outsideClickMonitor_.reset();
}

void HUD::ensurePanel()
{
    if (!panel_ && panels_)
        panel_ = panels_(model_);
}

void HUD::sizeAndPresent(VoiceHUDPhase phase)
{
    ensurePanel();
    std::optional<VoiceHUDRect> screen = panel_ ? panel_->screenUnderPointer() : std::nullopt;
    const double maximumWidth = screen
        ? std::max(std::min(screen->width - screenSideRoom, noScreenMaximumWidth), minimumMaximumWidth)
        : noScreenMaximumWidth;
    const VoiceHUDSize size = VoiceHUDLayout::size(phase, model_.message(), maximumWidth);
    model_.setWidth(size.width);
    model_.setHeight(size.height);
    resizePanel(phase, model_.width(), model_.height());
}

void HUD::resizePanel(VoiceHUDPhase phase, double width, double height)
{
    ensurePanel();
    if (!panel_)
        return;
    std::optional<VoiceHUDRect> screen = panel_->screenUnderPointer();
    const VoiceHUDSize margins = VoiceHUDLayout::insets(phase, width, height);
    const VoiceHUDSize content { width + 2 * margins.width, height + 2 * margins.height };
    panel_->setContentSize(content);
    if (screen)
        panel_->setOrigin(
            screen->x + screen->width / 2 - content.width / 2, screen->y + screen->height - bottomGap - content.height);
    if (!panel_->isVisible())
        panel_->setAlpha(0);
    panel_->orderFrontRegardless();
    panel_->animateAlpha(1, motionDelay(fadeDuration), {});
}

void HUD::orderOut()
{
    if (panel_)
        panel_->orderOut();
}

} // namespace veskaro
