#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// How file names are spelt on a platform: the separator, what makes a path full (as opposed to
// relative to the program's sound folder), and whether names are held case-folded.
// The Windows style lower-cases names and takes "x:\..." as full; the POSIX style keeps case,
// since lower-casing a path on a case-sensitive file system would lose the user's file.
class PathStyle {
public:
    static const PathStyle& windows();
    static const PathStyle& posix();
    // The style of the platform the program runs on.
    static const PathStyle& native();

    QChar separator() const { return separator_; }
    bool foldsCase() const { return foldsCase_; }
    bool isFullPath(QStringView path) const;
    // The name as the program holds it: lower case where the style folds case.
    QString held(const QString& name) const;
    // A stored sound name as held: "not" in any case means no sound and is held as "not".
    QString heldSoundName(const QString& name) const;
    // The folder with one separator at its end.
    QString withSeparator(const QString& folder) const;

    // The root of the file system or of a drive ("/", "c:\").
    bool isRoot(QStringView folder) const;
    // A folder as a list shows it: without its trailing separator, unless it is a root.
    QString displayFolder(const QString& folder) const;
    // The folder one level up ("c:\a\b\" gives "c:\a\"); a root stays as it is.
    QString parentFolder(const QString& folder) const;

    // A sound name as the sound dialog edits it: a folder ending in the separator, and a file
    // name without folder (empty for no sound). Both as held.
    struct SoundLocation {
        QString folder;
        QString file;
        bool operator==(const SoundLocation&) const = default;
    };
    // A full path split after its last separator.
    SoundLocation splitFullPath(const QString& path) const;
    // A stored sound name: "not" is no sound in the media folder below windowsDir; a full path
    // is split after its last separator; anything else lies below windowsDir.
    SoundLocation splitSoundName(const QString& name, const QString& windowsDir) const;
    // The name to store: the bare file for a file directly in windowsDir, the full path
    // otherwise, "not" when there is no file.
    QString soundNameFor(const SoundLocation& location, const QString& windowsDir) const;

private:
    PathStyle(QChar separator, bool foldsCase) : separator_(separator), foldsCase_(foldsCase) {}
    QChar separator_;
    bool foldsCase_;
};

inline constexpr char16_t kNoSound[] = u"not";
