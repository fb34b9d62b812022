#pragma once

#include <QMessageBox>
#include <QString>

namespace veskaro::ui {

// Sets an alert's message and informative text, both shown verbatim: QMessageBox reads its informative
// text as markup when it looks like markup, whatever the message's own text format.
void setPlainTexts(QMessageBox& box, const QString& text, const QString& informativeText);

} // namespace veskaro::ui
