// The desktop session works end to end: a Qt window with a text field appears on the X server, and an
// accessibility client in another process finds the field on the accessibility bus and reads its text.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char* selfPath = nullptr;
const char* const fieldText = "音声入力のテスト";

int runFieldWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("veskaro-smoke-window");
    QWidget window;
    window.setWindowTitle("smoke");
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(QString::fromUtf8(fieldText));
    field->setAccessibleName("smoke field");
    layout->addWidget(field);
    window.show();
    field->setFocus();
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}

std::string take(gchar* text)
{
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Depth-first search for an accessible named `name`; returns a new reference or nullptr.
AtspiAccessible* findByName(AtspiAccessible* node, const std::string& name, int depth)
{
    if (!node || depth > 12)
        return nullptr;
    if (take(atspi_accessible_get_name(node, nullptr)) == name)
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count && i < 200; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        AtspiAccessible* found = findByName(child, name, depth + 1);
        if (child)
            g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

TEST(DesktopSession, AccessibilityClientReadsTheTextOfAQtField)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(selfPath, selfPath, "--field-window", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_EQ(atspi_init(), 0);

    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.empty() && std::chrono::steady_clock::now() < deadline) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        AtspiAccessible* field = findByName(desktop, "smoke field", 0);
        if (field) {
            AtspiText* textInterface = atspi_accessible_get_text_iface(field);
            if (textInterface) {
                text = take(atspi_text_get_text(textInterface, 0, -1, nullptr));
                g_object_unref(textInterface);
            }
            g_object_unref(field);
        }
        g_object_unref(desktop);
        if (text.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(text, fieldText);
}

} // namespace

int main(int argc, char** argv)
{
    selfPath = argv[0];
    if (argc > 1 && std::strcmp(argv[1], "--field-window") == 0)
        return runFieldWindow(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
