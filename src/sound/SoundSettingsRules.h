#pragma once

#include "core/SoundEventTable.h"
#include "platform/PathStyle.h"
#include "sound/FolderWalk.h"
#include "sound/SoundList.h"

#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

struct AppState;
class SettingsStore;
class SkipReport;
class SoundPlayer;

enum class SoundDialogStyle { Tabbed, Classic };

// The test faces of the tabbed style.
enum class TestFaces { NoFile, File, Playing };

// The rules of the sound settings dialog in both styles, with no widget: the working copies of
// the four events, the sound list (tabbed) or browser (classic) and what picks, opens, tests
// and OK do. A folder is walked in slices on the event loop, so a huge or slow one never holds
// the dialog; until the walk has found an event's file or ended, the event keeps its file.
class SoundSettingsRules {
public:
    SoundSettingsRules(SoundDialogStyle style, const AppState& state, FolderSource& folders, SoundPlayer& player,
                       const PathStyle& pathStyle = PathStyle::native());
    ~SoundSettingsRules();

    SoundDialogStyle style() const { return style_; }
    const QString& EventFolder(int e) const { return folder_.at(e); }
    const QString& EventFile(int e) const { return file_.at(e); }
    const QString& ListedFolder() const { return listedFolder_; }
    SoundList& list() { return list_; }
    const SoundList& list() const { return list_; }
    int selectedEvent() const { return event_; }
    // The selected row of the list, -1 for none.
    int selectedRow() const { return row_; }
    bool walking() const { return walk_ != nullptr; }
    // True while the rules change the list's rows: a view's selection signals then are not
    // the user's.
    bool updatingList() const { return updatingList_; }
    TestFaces faces() const { return faces_; }
    bool soundSwitch() const { return switch_; }
    // A user's action has changed what OK would store.
    bool changed() const { return changed_; }

    // Called after the rules select a row by themselves (the list follows).
    std::function<void()> onSelectionChanged;
    // Called when rows were added by a slice of a walk.
    std::function<void()> onWalked;
    // Called once for each listing of a folder that cannot be read, with why, after the rows
    // it could list (the parent at least) are in.
    std::function<void(const QString&)> onFolderError;

    // Loading: the first event's folder becomes the current one of its drive.
    void enterFirstFolder();
    // Selecting an event fills the list for it.
    void selectEvent(int e);
    // A row chosen by the user: the pick rule.
    void userPicks(int row);
    // A double-click or Enter on a row of the classic browser. Throws PlatformError when a
    // drive cannot be read; nothing has changed then.
    void open(int row);
    // The full path the file box returned (tabbed).
    void browsed(const QString& path);
    void setSoundSwitch(bool on);

    // Tabbed test faces: whether a test starts (the timer is the caller's), the press on the
    // stop face, and the timer's tick, which plays and waits.
    bool startTest();
    void stopPressed();
    void testTimerFired();
    // Classic test: plays without waiting.
    void test();

    // OK: the switch (classic), then the four names into the table and the store.
    void ok(AppState& state, SettingsStore& store, SkipReport& report) const;
    QString nameToStore(int e) const;

    // Runs the walk to its end at once.
    void finishWalk();

private:
    void fill();
    void startWalk(const QString& folder);
    bool walkSlice(int ms);
    void endWalk();
    void select(int row);
    void pick(int row);
    void facesFollowFile();
    QString folderForm() const { return pathStyle_.withSeparator(listedFolder_); }
    template <class F>
    void userAction(F&& action);

    SoundDialogStyle style_;
    FolderSource& folders_;
    SoundPlayer& player_;
    const PathStyle& pathStyle_;
    const AppState& state_;
    std::array<QString, 4> folder_;
    std::array<QString, 4> file_;
    QString listedFolder_;
    SoundList list_;
    int event_ = 0;
    int row_ = -1;
    TestFaces faces_ = TestFaces::NoFile;
    bool switch_ = true;
    bool changed_ = false;
    // Set while an opened folder is listed: its selection of "<なし>" is no pick.
    bool refreshing_ = false;
    bool listed_ = false; // the list has been filled once
    bool updatingList_ = false;

    std::unique_ptr<FolderWalk> walk_;
    bool walkErrorSaid_ = false;
    QTimer walkTimer_;
    // The file a walk is looking for, for the event selected when it began.
    struct Pending {
        int event;
        QString file;
    };
    std::optional<Pending> pending_;
};
