#pragma once

#include "platform/Folders.h"

#include <QString>

// The program folders. On Linux the Windows and system folders are the program folder;
// memory files go to the program folder, or to the per-user data folder where the program
// folder cannot be written.
Folders FindFolders(const QString& programDir, const QString& userDataDir);

inline constexpr char16_t kTabControlFile[] = u"tabctl32.ocx";
inline constexpr char16_t kHelpFile[] = u"PT32.HLP";

// The three-line information message about a missing tab control component.
QString MissingTabControlMessage(const QString& systemDir);
