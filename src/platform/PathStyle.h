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

private:
    PathStyle(QChar separator, bool foldsCase) : separator_(separator), foldsCase_(foldsCase) {}
    QChar separator_;
    bool foldsCase_;
};

inline constexpr char16_t kNoSound[] = u"not";
