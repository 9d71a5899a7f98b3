#pragma once

#include "app/CommandRouter.h"
#include "app/FrameLayout.h"
#include "app/Platform.h"
#include "core/AppState.h"
#include "memory/MemoryFiles.h"
#include "settings/Settings.h"
#include "toolbar/ToolbarHost.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QAction;
class QTimer;
class TextPane;
class ImageBox;
class PicturePane;
class ToolbarStrip;
class MemoryViewer;
class MemoryCommands;
struct MenuEntry;

// The main window: frame, regions, layout, hints, and the program's start and close
// sequences. Its menus come from MenuTable, its commands run through CommandRouter.
class frmMain : public QMainWindow, public ToolbarHost, private MainWindowPort {
    Q_OBJECT
public:
    frmMain(AppState& state, Platform& platform);
    ~frmMain() override;

    // The start-up sequence up to the start-up timer. False when this copy must end
    // (another copy runs and SecondStart forbids a second one); nothing is then saved.
    bool load();

    // Operations other parts call.
    void ShowItem(int item) override;
    void ApplyCurrentFormat() override;
    void ClearHint() override;
    void LayoutMainWindow();
    void ApplyDisplayFont();
    void RunStartupWork();
    void FinishStartup();
    bool startupComplete() const { return startupComplete_; }
    // Runs a command as its menu entry does: nothing before start-up is complete.
    void run(Command command);

    // ToolbarHost
    bool menusEnabled() override { return startupComplete(); }
    QString hint() override;
    void setHint(const QString& text) override;
    void setTodayForm(int format) override;
    bool IsMemoryEmpty(int item) override;
    bool ClipboardHasFormat(int format) override;
    void CopyToClipboard(int item) override;
    void PasteToMemory(int item) override;
    void DeleteItem(int item) override;
    void runCommand(int item) override;

    // Widgets, by the names the program uses.
    PicturePane* Picture3() const { return picture3_; }
    TextPane* Text1() const { return text1_; }
    QLabel* Label1() const { return label1_; }
    ToolbarStrip* toolbar() const { return toolbar_; }
    QAction* action(const char* objectName) const;
    QMenu* menu(const char* objectName) const;

    // Windows that open from here report through this (tests watch it).
    std::function<void(int)> onHelpContext;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildRegions();
    void runEntry(const MenuEntry& entry);
    // A toolbar button's ItemIndex 0..11 as an item of the current format.
    Item itemAt(int index) const;
    // Check marks from the program state.
    void syncChecks();
    void setMenusEnabled(bool on);
    void applyStatusBar(const StatusBarLayout& l);
    void applyWindowPlace(const WindowPlace& place);
    // Once the window manager has framed the window: the frame, too, on the screen.
    void keepFrameOnScreen();
    WindowPlace currentPlace() const;
    void timerTick();
    void playStartSound();
    void shutdown();
    // At exit: what we put on the clipboard stays there once we are gone.
    void keepClipboard();
    // Puts the kept clipboard back once the clipboard can be set (deferred at start).
    void restoreKeptClipboard();

    // MainWindowPort
    QWidget* dialogParent() override { return this; }
    void applySwitches() override;
    void relayoutToolbar() override;
    void LayoutStatusBar() override { LayoutMainWindow(); }
    void closeWindow() override { close(); }
    QString paneText() override;
    void applyDisplayFont() override { ApplyDisplayFont(); }

    AppState& state_;
    Platform& platform_;

    QWidget* client_ = nullptr;
    ToolbarStrip* toolbar_ = nullptr;
    QWidget* picture2_ = nullptr;
    PicturePane* picture3_ = nullptr;
    TextPane* text1_ = nullptr;
    ImageBox* image5_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label5_ = nullptr;
    QTimer* timer1_ = nullptr;
    QElapsedTimer sinceLoad_;
    static constexpr int kPaintWaitMs = 2000;

    QList<QMenu*> titles_;
    // Each action with the entry it runs.
    QList<std::pair<QAction*, const MenuEntry*>> actions_;

    std::unique_ptr<MemoryViewer> viewer_;
    std::unique_ptr<MemoryCommands> commands_;
    std::unique_ptr<CommandRouter> router_;

    bool startupComplete_ = false;
    bool timerDone_ = false;
    bool closing_ = false;
    bool memoriesLoaded_ = false;
    // The kept clipboard while it waits for the clipboard to become settable.
    std::optional<KeptClipboard> keptClipboard_;
    bool startSoundPlayed_ = false;
    double statusHeightTwips_ = 405;
    double indicatorDesignTwips_ = 0; // Label5(0) with "    0:    0": its least width
    WindowPlace normalPlace_{};
};
