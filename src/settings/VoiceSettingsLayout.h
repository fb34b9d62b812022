#pragma once

#include <QString>

class QBoxLayout;
class QVBoxLayout;
class QWidget;

namespace veskaro {

class VoiceSettingsCard;

// The pieces the settings window's pages are laid out with.
namespace VoiceSettingsLayout {

// A page's column: leading-aligned blocks; spacing is added between them by the page.
QVBoxLayout* column(QWidget* page);
// A titled card: the title (11 medium, muted) and 10 below it the card.
QWidget* titledCard(const QString& title, VoiceSettingsCard* card, QWidget* parent);
// A hint line: a wrapping muted text (11) that never makes the line wider, and a button at its end, both
// aligned at the top.
QWidget* hintLine(const QString& text, QWidget* button, QWidget* parent);

} // namespace VoiceSettingsLayout

} // namespace veskaro
