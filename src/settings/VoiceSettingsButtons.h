#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>

#include <string_view>

namespace veskaro {

// The quiet capsule of secondary actions: white, black at 0.08 while pressed, a faint outline; label
// 11 medium in ink. Drawn the same whether enabled or not.
class VoiceSettingsSubtleButton : public QPushButton {
    Q_OBJECT

public:
    explicit VoiceSettingsSubtleButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The filled capsule of a main action: blue, at 0.65 while pressed, no outline; label 12 medium in ink,
// with an optional leading symbol.
class VoiceSettingsPrimaryButton : public QPushButton {
    Q_OBJECT

public:
    explicit VoiceSettingsPrimaryButton(const QString& text, std::string_view symbol = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString glyph_;
};

// A button without chrome that shows one system symbol centred in a fixed frame, all of it clickable.
// Named for assistive technology by `accessibleName`.
class VoiceSettingsSymbolButton : public QPushButton {
    Q_OBJECT

public:
    VoiceSettingsSymbolButton(std::string_view symbol, int symbolSize, QSize frame, const QColor& color,
        const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString glyph_;
    QSize frame_;
    QColor color_;
};

// A text without chrome that acts as a button, optionally underlined.
class VoiceSettingsTextButton : public QPushButton {
    Q_OBJECT

public:
    VoiceSettingsTextButton(const QString& text, const QFont& font, const QColor& color, bool underlined = false,
        QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

} // namespace veskaro
