#pragma once

#include "insertion/CurrentTextInput.h"
#include "insertion/DirectTextInput.h"
#include "insertion/DirectUtf16.h"
#include "support/FakeDesktop.h"
#include "support/FreshSingletons.h"

#include <gtest/gtest.h>

namespace veskaro::test {

// A desktop with one focused editor (pid 42) and an engine without left-overs from other tests.
class InsertionTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeElement> field(
        std::u16string value = u"", platform::AXRange selection = { 0, 0 }, std::string bundle = "org.example.editor")
    {
        return desktop.openField(42, std::move(value), selection, std::move(bundle));
    }

    struct Delivery {
        std::vector<DirectInputOutcome> outcomes;
        double at = 0; // seconds after the call
        std::optional<std::string> diagnostic;
    };

    // One call through the front door, run on the virtual clock until it has answered.
    Delivery insert(const std::string& text, DirectLineBreaks lineBreaks = DirectLineBreaks::replace)
    {
        auto delivery = std::make_shared<Delivery>();
        double start = desktop.clock.uptime();
        CurrentTextInput::insert(
            text,
            [this, delivery, start](DirectInputOutcome outcome) {
                delivery->outcomes.push_back(std::move(outcome));
                delivery->at = desktop.clock.uptime() - start;
                delivery->diagnostic = CurrentTextInput::lastOperationDiagnostic();
            },
            lineBreaks);
        desktop.clock.waitUntil([&] { return !delivery->outcomes.empty(); });
        return *delivery;
    }

    // One operation into a freshly captured target, without the retries of the front door.
    DirectInputOutcome operate(const std::string& text, std::optional<DirectInputStrategy> strategy = std::nullopt)
    {
        auto target = DirectTextInput::captureTarget();
        EXPECT_TRUE(target) << DirectTextInput::lastCaptureFailure();
        if (!target)
            return DirectInputOutcome::blocked("no target");
        if (strategy)
            target->strategy = *strategy;
        std::vector<DirectInputOutcome> outcomes;
        DirectTextInput::insert(text, *target, [&](DirectInputOutcome outcome) { outcomes.push_back(outcome); });
        desktop.clock.waitUntil([&] { return !outcomes.empty(); });
        EXPECT_EQ(outcomes.size(), 1u);
        return outcomes.empty() ? DirectInputOutcome::blocked("none") : outcomes.front();
    }

    static std::string diagnosticField(const std::optional<std::string>& line, const std::string& name)
    {
        if (!line)
            return "<none>";
        auto start = line->find(name + "=");
        if (start == std::string::npos)
            return "<missing>";
        start += name.size() + 1;
        auto end = line->find(" /", start);
        return line->substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    FakeDesktop desktop;
    FreshSingletons fresh; // after the desktop: the engine's statics go before the clock they ran on
};

inline std::string u8(const std::u16string& text) { return utf16::toUtf8(text); }

} // namespace veskaro::test
