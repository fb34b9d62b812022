// Child processes of the desktop tests: a Qt window with a line edit, a text edit and a password field
// that reports every change on stdout; a clipboard owner; a clipboard reader.
#include "DesktopChildren.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace veskaro::desktoptest {

namespace {

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int runFields(int argc, char** argv, const std::string& focus)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("veskaro qt fields");
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    line->setAccessibleName("qt line");
    auto* text = new QTextEdit;
    text->setAccessibleName("qt text");
    auto* password = new QLineEdit;
    password->setAccessibleName("qt password");
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(line);
    layout->addWidget(text);
    layout->addWidget(password);
    auto report = [](const char* name, const QString& value) {
        say(std::string("text\t") + name + "\t" + hex(value.toStdString()));
    };
    QObject::connect(line, &QLineEdit::textChanged, [=](const QString& v) { report("qt line", v); });
    QObject::connect(password, &QLineEdit::textChanged, [=](const QString& v) { report("qt password", v); });
    QObject::connect(text, &QTextEdit::textChanged, [=] { report("qt text", text->toPlainText()); });
    QWidget* wanted = focus == "qt text" ? static_cast<QWidget*>(text)
        : focus == "qt password"         ? static_cast<QWidget*>(password)
                                         : static_cast<QWidget*>(line);
    window.show();
    window.activateWindow();
    wanted->setFocus();
    // Report focus once the window manager has really given it to us.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [&window, wanted, poll, focus] {
        if (window.isActiveWindow() && wanted->hasFocus()) {
            say("focused\t" + focus);
            poll->stop();
        } else {
            window.activateWindow();
            wanted->setFocus();
        }
    });
    poll->start(50);
    // "quit" on stdin ends the window.
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    QObject::connect(input, &QSocketNotifier::activated, [&app] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || std::strncmp(buffer, "quit", 4) == 0)
            app.quit();
    });
    return app.exec();
}

int runClipboardOwner(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(clipboardText));
    std::string image = clipboardImageBytes();
    data->setData("image/png", QByteArray(image.data(), qsizetype(image.size())));
    data->setData("application/x-veskaro-test", QByteArray("\x00\x01\x02\xff", 4));
    QApplication::clipboard()->setMimeData(data);
    QTimer::singleShot(0, [] { say("owner-ready"); });
    return app.exec();
}

int runClipboardDump(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data)
        for (const QString& format : data->formats())
            say("format\t" + format.toStdString() + "\t" + fingerprint(data->data(format).toStdString()));
    say("end");
    return 0;
}

} // namespace

std::optional<int> runQtChild(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    std::string mode = argv[1];
    if (mode == "--qt-fields")
        return runFields(argc, argv, argc > 2 ? argv[2] : "qt line");
    if (mode == "--qt-clipboard-owner")
        return runClipboardOwner(argc, argv);
    if (mode == "--qt-clipboard-dump")
        return runClipboardDump(argc, argv);
    return std::nullopt;
}

} // namespace veskaro::desktoptest
