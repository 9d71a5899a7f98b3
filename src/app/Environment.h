#pragma once

#include "platform/Folders.h"

#include <QString>

// The program folders. On Linux the Windows and system folders are the program folder.
// Memory files lie beside a program started from its build or a portable folder; an installed
// program (its folder holds kInstalledMarker), or one whose folder cannot be written, keeps them
// in the per-user data folder, which is made for the user alone.
Folders FindFolders(const QString& programDir, const QString& userDataDir);

// Laid into the program folder by the install rules and the package: every user of an
// installed copy has memories of their own.
inline constexpr char16_t kInstalledMarker[] = u"pastrel.installed";

inline constexpr char16_t kTabControlFile[] = u"tabctl32.ocx";
inline constexpr char16_t kHelpFile[] = u"PT32.HLP";

// Said at start when no installed font draws Japanese, in English, which any font draws.
QString NoJapaneseFontMessage();

// The three-line information message about a missing tab control component.
QString MissingTabControlMessage(const QString& systemDir);
