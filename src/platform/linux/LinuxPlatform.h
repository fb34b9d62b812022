#pragma once

#include "platform/linux/ArchiveDiskImages.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/CurlHttpClient.h"
#include "platform/linux/DBusNotifications.h"
#include "platform/linux/DBusSingleInstance.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/Ed25519CodeSigning.h"
#include "platform/linux/EwmhFrontmostApplication.h"
#include "platform/linux/FfmpegAudioFiles.h"
#include "platform/linux/GSettingsMotionPreference.h"
#include "platform/linux/JsonUserDefaults.h"
#include "platform/linux/LinuxAccessibilityTrust.h"
#include "platform/linux/LinuxSecureInput.h"
#include "platform/linux/LogindSessionEvents.h"
#include "platform/linux/PlistBundles.h"
#include "platform/linux/PosixChildProcesses.h"
#include "platform/linux/PosixFileManager.h"
#include "platform/linux/PulseAudioCapture.h"
#include "platform/linux/PulseAudioSounds.h"
#include "platform/linux/QtApplication.h"
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/QtKeyEventMonitors.h"
#include "platform/linux/QtStatusItem.h"
#include "platform/linux/SecretCredentialStore.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/XInputMouseEventMonitors.h"
#include "platform/linux/XTestKeyboardEvents.h"
#include "platform/linux/XcbCompositor.h"
#include "platform/linux/XcbHotKeys.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/linux/XkbKeyboardLayout.h"

namespace veskaro::platform::linux_impl {

// Every capability of the process with the Linux implementation behind it, made and installed here and
// nowhere else, for as long as this object lives. Each backend is followed by its installation, so a
// backend may use those above it while it is made; they go in the reverse order. Needs the QApplication
// and the X11 session. Main thread.
class LinuxPlatform {
public:
    LinuxPlatform() = default;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // Main queue, timers and uptime: the Qt event loop.
    QtDispatcher dispatcher;
    ScopedInstall<Dispatcher> dispatcherInstalled { dispatcher };
    // Settings: $XDG_CONFIG_HOME/veskaro-voice/defaults.json.
    JsonUserDefaults defaults { JsonUserDefaults::standardPath() };
    ScopedInstall<UserDefaults> defaultsInstalled { defaults };
    // The device token: the Secret Service, else memory for the run.
    SecretCredentialStore credentials;
    ScopedInstall<CredentialStore> credentialsInstalled { credentials };
    // The dictation service and updates: libcurl on a worker thread.
    CurlHttpClient http;
    ScopedInstall<HttpClient> httpInstalled { http };
    // Microphone and recording file: PulseAudio, FFmpeg.
    PulseAudioCapture microphone;
    ScopedInstall<AudioCapture> microphoneInstalled { microphone };
    FfmpegAudioFiles audioFiles;
    ScopedInstall<AudioFiles> audioFilesInstalled { audioFiles };
    // Activation, alerts, quitting: the QApplication.
    QtApplication application;
    ScopedInstall<Application> applicationInstalled { application };
    // Global hot keys: key grabs on the root window.
    XcbHotKeys hotKeys;
    ScopedInstall<HotKeys> hotKeysInstalled { hotKeys };
    // The tray icon and its menu.
    QtStatusItem statusItem;
    ScopedInstall<StatusItem> statusItemInstalled { statusItem };
    // Notifications and sounds: org.freedesktop.Notifications, the sound server.
    DBusNotifications notifications;
    ScopedInstall<UserNotifications> notificationsInstalled { notifications };
    PulseAudioSounds sounds;
    ScopedInstall<SystemSounds> soundsInstalled { sounds };
    // Sleep and session switches: logind.
    LogindSessionEvents sessionEvents;
    ScopedInstall<SessionEvents> sessionEventsInstalled { sessionEvents };
    // Settings panes and URLs: the desktop's own programs.
    DesktopWorkspace workspace;
    ScopedInstall<Workspace> workspaceInstalled { workspace };
    // Key monitors: XInput2 raw keys (global), a Qt event filter (local); the layout: xkbcommon.
    QtKeyEventMonitors keyEventMonitors;
    ScopedInstall<KeyEventMonitors> keyEventMonitorsInstalled { keyEventMonitors };
    XkbKeyboardLayout keyboardLayout;
    ScopedInstall<KeyboardLayout> keyboardLayoutInstalled { keyboardLayout };
    // The floating bar: outside clicks from XInput2 raw presses, reduce motion from GSettings, and
    // whether a compositor blends the screen.
    XInputMouseEventMonitors mouseEventMonitors;
    ScopedInstall<MouseEventMonitors> mouseEventMonitorsInstalled { mouseEventMonitors };
    GSettingsMotionPreference motion;
    ScopedInstall<MotionPreference> motionInstalled { motion };
    XcbCompositor compositor;
    ScopedInstall<Compositor> compositorInstalled { compositor };
    // Text insertion: fields over AT-SPI, the active window from EWMH, keys through XTest, the
    // CLIPBOARD selection, and secure input from the lock state and the focused field.
    EwmhFrontmostApplication frontmost;
    ScopedInstall<FrontmostApplication> frontmostInstalled { frontmost };
    AtspiAccessibility accessibility { &frontmost };
    ScopedInstall<Accessibility> accessibilityInstalled { accessibility };
    XTestKeyboardEvents keyboard;
    ScopedInstall<KeyboardEvents> keyboardInstalled { keyboard };
    X11Pasteboard pasteboard;
    ScopedInstall<Pasteboard> pasteboardInstalled { pasteboard };
    LinuxSecureInput secureInput { &accessibility };
    ScopedInstall<SecureInput> secureInputInstalled { secureInput };
    // Trust has one answer for every caller: the accessibility backend's.
    LinuxAccessibilityTrust trust { accessibility };
    ScopedInstall<AccessibilityTrust> trustInstalled { trust };
    // The self-updater: the running bundle and Info.plist files, signatures checked against the trusted
    // keys, update images unpacked with libarchive, child processes, files.
    PlistBundles bundles;
    ScopedInstall<Bundles> bundlesInstalled { bundles };
    Ed25519CodeSigning codeSigning;
    ScopedInstall<CodeSigning> codeSigningInstalled { codeSigning };
    ArchiveDiskImages diskImages;
    ScopedInstall<DiskImages> diskImagesInstalled { diskImages };
    PosixChildProcesses childProcesses;
    ScopedInstall<ChildProcesses> childProcessesInstalled { childProcesses };
    PosixFileManager fileManager;
    ScopedInstall<FileManager> fileManagerInstalled { fileManager };
    // The login item: an XDG autostart entry that starts this executable.
    XdgAutostart loginItems { XdgAutostart::standardPath(), XdgAutostart::runningExecutable() };
    ScopedInstall<LoginItems> loginItemsInstalled { loginItems };
    // One instance per session: a name on the session bus.
    DBusSingleInstance singleInstance;
    ScopedInstall<SingleInstance> singleInstanceInstalled { singleInstance };
};

} // namespace veskaro::platform::linux_impl
