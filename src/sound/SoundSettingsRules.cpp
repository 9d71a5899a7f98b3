#include "sound/SoundSettingsRules.h"

#include "core/AppState.h"
#include "core/SkipReport.h"
#include "settings/Settings.h"
#include "sound/SoundEvents.h"

#include <QDeadlineTimer>

namespace {
// The first slice of a walk runs at once, so an ordinary folder is listed before the list
// shows; later slices leave the event loop free between them.
constexpr int kFirstSliceMs = 30;
constexpr int kSliceMs = 15;
} // namespace

SoundSettingsRules::SoundSettingsRules(SoundDialogStyle style, const AppState& state, FolderSource& folders,
                                       SoundPlayer& player, const PathStyle& pathStyle)
    : style_(style), folders_(folders), player_(player), pathStyle_(pathStyle), state_(state),
      switch_(state.SoundSwitch)
{
    for (int e = 0; e < 4; ++e) {
        const PathStyle::SoundLocation l = pathStyle_.splitSoundName(state.soundEvents.at(e).file, state.folders.WindowsDir);
        folder_[e] = l.folder;
        file_[e] = l.file;
    }
    walkTimer_.setInterval(0);
    walkTimer_.callOnTimeout([this] { walkSlice(kSliceMs); });
}

SoundSettingsRules::~SoundSettingsRules() = default;

void SoundSettingsRules::enterFirstFolder()
{
    // Opening that drive's entry later leads back here (drives only; elsewhere nothing).
    folders_.setCurrentFolderOfDrive(pathStyle_.displayFolder(folder_[0]));
}

template <class F>
void SoundSettingsRules::userAction(F&& action)
{
    const QString before = nameToStore(event_);
    action();
    if (nameToStore(event_) != before)
        changed_ = true;
}

void SoundSettingsRules::selectEvent(int e)
{
    if (e < 0 || e > 3)
        return;
    event_ = e;
    fill();
}

void SoundSettingsRules::fill()
{
    const QString file = file_[event_];
    pending_.reset();
    // No file: the list stays on its folder, at "<なし>" (the classic browser moves on when a
    // folder or drive is selected, as after opening one).
    const bool onOpener = style_ == SoundDialogStyle::Classic && row_ >= 0 && list_.entry(row_).opens();
    if (listed_ && file.isEmpty() && !onOpener) {
        select(0);
        return;
    }
    const QString path = pathStyle_.displayFolder(folder_[event_]);
    if (!listed_ || path != listedFolder_) {
        row_ = -1;
        updatingList_ = true;
        list_.reset(style_ == SoundDialogStyle::Classic ? folders_.drives() : QStringList());
        updatingList_ = false;
        listed_ = true;
        listedFolder_ = path;
        startWalk(folder_[event_]);
    }
    // The entries already listed are searched by name: a count taken from a second walk could
    // point at another file if the folder changed in between.
    const int found = file.isEmpty() ? -1 : list_.rowOfFile(file);
    if (found > 0) {
        select(found);
    } else if (walk_ && !file.isEmpty()) {
        pending_ = Pending{event_, file};
        row_ = -1;
        if (onSelectionChanged)
            onSelectionChanged();
        walkSlice(kFirstSliceMs);
    } else {
        select(0);
        if (walk_)
            walkSlice(kFirstSliceMs);
    }
}

void SoundSettingsRules::startWalk(const QString& folder)
{
    walk_ = folders_.walk(folder, style_ == SoundDialogStyle::Classic);
    walkErrorSaid_ = false;
    walkTimer_.start();
}

bool SoundSettingsRules::walkSlice(int ms)
{
    if (!walk_)
        return false;
    QList<FolderItem> items;
    const bool more = walk_->next(items, QDeadlineTimer(ms));
    QString error;
    if (!walkErrorSaid_ && !walk_->error().isEmpty()) {
        walkErrorSaid_ = true;
        error = walk_->error();
    }
    QStringList files;
    QList<SoundEntry> folders;
    for (const FolderItem& item : items) {
        if (!item.isFolder)
            files << pathStyle_.held(item.name);
        else if (item.name == u"..")
            folders.append({SoundEntry::Kind::Parent, item.name});
        else
            folders.append({SoundEntry::Kind::Folder, pathStyle_.held(item.name)});
    }
    // A selected folder or drive moves down with the rows put before it (counted first: a
    // view follows the insertion at once and must find the rules there already).
    const int firstFile = 1 + list_.fileCount();
    if (row_ >= firstFile)
        row_ += int(files.size());
    const int firstFolder = 1 + list_.fileCount() + int(files.size()) + list_.folderCount();
    if (row_ >= firstFolder)
        row_ += int(folders.size());
    updatingList_ = true;
    list_.addFiles(files);
    list_.addFolders(folders);
    updatingList_ = false;
    if (pending_) {
        const qsizetype i = files.indexOf(pending_->file);
        if (i >= 0) {
            pending_.reset();
            select(firstFile + int(i));
        }
    }
    if (!more)
        endWalk();
    if (onWalked)
        onWalked();
    if (!error.isEmpty() && onFolderError)
        onFolderError(error);
    return more;
}

void SoundSettingsRules::endWalk()
{
    walk_.reset();
    walkTimer_.stop();
    // The event's file is not in its folder: the event is left without a sound.
    if (pending_) {
        pending_.reset();
        select(0);
    }
}

void SoundSettingsRules::finishWalk()
{
    while (walk_)
        walkSlice(1000);
}

void SoundSettingsRules::select(int row)
{
    row_ = row;
    if (!refreshing_)
        pick(row);
    if (onSelectionChanged)
        onSelectionChanged();
}

void SoundSettingsRules::pick(int row)
{
    const SoundEntry entry = list_.entry(row);
    if (style_ == SoundDialogStyle::Classic && entry.opens())
        return;
    file_[event_] = entry.kind == SoundEntry::Kind::File ? entry.name : QString();
    // A file taken from the list always belongs to the folder the list shows.
    folder_[event_] = folderForm();
    facesFollowFile();
}

void SoundSettingsRules::facesFollowFile() { faces_ = file_[event_].isEmpty() ? TestFaces::NoFile : TestFaces::File; }

void SoundSettingsRules::userPicks(int row)
{
    if (row < 0 || row >= list_.size())
        return;
    userAction([&] {
        pending_.reset();
        row_ = row;
        pick(row);
    });
}

void SoundSettingsRules::open(int row)
{
    if (row < 0 || row >= list_.size())
        return;
    const SoundEntry entry = list_.entry(row);
    QString folder;
    switch (entry.kind) {
    case SoundEntry::Kind::None: return;
    case SoundEntry::Kind::File: test(); return;
    case SoundEntry::Kind::Parent: folder = pathStyle_.parentFolder(folder_[event_]); break;
    case SoundEntry::Kind::Drive:
        folder = pathStyle_.withSeparator(pathStyle_.held(folders_.currentFolderOfDrive(entry.name)));
        break;
    case SoundEntry::Kind::Folder: folder = folder_[event_] + entry.name + pathStyle_.separator(); break;
    }
    userAction([&] {
        row_ = row;
        folder_[event_] = folder;
        file_[event_].clear();
        refreshing_ = true;
        fill();
        refreshing_ = false;
    });
}

void SoundSettingsRules::browsed(const QString& path)
{
    userAction([&] {
        const PathStyle::SoundLocation l = pathStyle_.splitFullPath(path);
        folder_[event_] = l.folder;
        file_[event_] = l.file;
        fill();
    });
}

void SoundSettingsRules::setSoundSwitch(bool on)
{
    if (on != switch_)
        changed_ = true;
    switch_ = on;
}

bool SoundSettingsRules::startTest()
{
    if (file_[event_].isEmpty())
        return false;
    faces_ = TestFaces::Playing;
    return true;
}

void SoundSettingsRules::stopPressed()
{
    if (faces_ == TestFaces::Playing)
        faces_ = TestFaces::File;
}

void SoundSettingsRules::testTimerFired()
{
    // The event selected now; one without a file (picked meanwhile) plays nothing.
    if (!file_[event_].isEmpty())
        PlaySoundFile(player_, state_.folders, folder_[event_] + file_[event_], true);
    facesFollowFile();
}

void SoundSettingsRules::test()
{
    if (!file_[event_].isEmpty())
        PlaySoundFile(player_, state_.folders, folder_[event_] + file_[event_], false);
}

QString SoundSettingsRules::nameToStore(int e) const
{
    return pathStyle_.soundNameFor({folder_.at(e), file_.at(e)}, state_.folders.WindowsDir);
}

void SoundSettingsRules::ok(AppState& state, SettingsStore& store, SkipReport& report) const
{
    if (style_ == SoundDialogStyle::Classic)
        report.step([&] { state.SoundSwitch = switch_; });
    report.step([&] {
        for (int e = 0; e < 4; ++e)
            state.soundEvents[e].file = nameToStore(e);
        WriteSoundFiles(store, state.soundEvents);
    });
}
