#pragma once

#include <QLoggingCategory>

// One category per room. Quiet by default: what the user was told of, or what the program
// survived without a word (a stalled owner, an unreadable file, no sound server), is written as
// a warning that QT_LOGGING_RULES="pastrel.*=true" brings out, so there is something to report.
Q_DECLARE_LOGGING_CATEGORY(lcClipboard) // pastrel.clipboard: clipboard sources and formats
Q_DECLARE_LOGGING_CATEGORY(lcFiles)     // pastrel.files: files, folders, the single-copy lock
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // pastrel.settings: the settings store and its rules
Q_DECLARE_LOGGING_CATEGORY(lcFonts)     // pastrel.fonts: font substitutes, the UI font
Q_DECLARE_LOGGING_CATEGORY(lcSound)     // pastrel.sound: the sound back end and event sounds
Q_DECLARE_LOGGING_CATEGORY(lcPrint)     // pastrel.print: printers, print runs, dialogs
Q_DECLARE_LOGGING_CATEGORY(lcHelp)      // pastrel.help: the help viewer and its port
Q_DECLARE_LOGGING_CATEGORY(lcMemory)    // pastrel.memory: memories and their files
Q_DECLARE_LOGGING_CATEGORY(lcApp)       // pastrel.app: start-up, the main window, exit
