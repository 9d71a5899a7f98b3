#pragma once

class ClipboardService;
class SettingsStore;
class Ui;
class SoundPlayer;
class InstanceGuard;
class HelpEngine;
class PrinterSurface;
class PrinterDialog;
class FontDialog;
class FileOpenDialog;

// What the program asks of the system, handed to the main window and on to its dialogs.
struct Platform {
    ClipboardService& clipboard;
    SettingsStore& settings;
    Ui& ui;
    SoundPlayer& sound;
    InstanceGuard& instance;
    HelpEngine& help;
    PrinterSurface& printer;
    PrinterDialog& printerDialog;
    FontDialog& fontDialog;
    FileOpenDialog& fileOpen;
};
