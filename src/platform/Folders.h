#pragma once

#include <QString>

// The program's folders, each ending in the path separator.
struct Folders {
    QString WindowsDir; // where relative sound names start; on Linux the program folder
    QString SystemDir;  // where the tab control component lies; on Linux the program folder
    QString AppDir;     // the program folder: help file, media
    QString MemoryDir;  // where memory files live: AppDir, or the per-user data folder
};
