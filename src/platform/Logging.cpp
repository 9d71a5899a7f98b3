#include "platform/Logging.h"

// Critical and above only, unless the rules ask for more.
Q_LOGGING_CATEGORY(lcClipboard, "pastrel.clipboard", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcFiles, "pastrel.files", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSettings, "pastrel.settings", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcFonts, "pastrel.fonts", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSound, "pastrel.sound", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcPrint, "pastrel.print", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcHelp, "pastrel.help", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcMemory, "pastrel.memory", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcApp, "pastrel.app", QtCriticalMsg)
