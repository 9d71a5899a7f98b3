#pragma once

class ClipboardService;
class SettingsStore;
class Ui;
class SoundPlayer;
class InstanceGuard;
class CommonDialog;

// What the program asks of the system, handed to the main window.
struct Platform {
    ClipboardService& clipboard;
    SettingsStore& settings;
    Ui& ui;
    SoundPlayer& sound;
    InstanceGuard& instance;
    CommonDialog& dialog;
};
