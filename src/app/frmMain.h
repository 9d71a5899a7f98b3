#pragma once

#include "core/AppState.h"
#include "app/FrameLayout.h"
#include "app/Platform.h"
#include "settings/Settings.h"
#include "toolbar/ToolbarHost.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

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

// The main window: frame, menus, view, and the program's start and close sequences.
class frmMain : public QMainWindow, public ToolbarHost {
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
    void LayoutStatusBar();
    void ApplyDisplayFont();
    void RunStartupWork();
    void FinishStartup();
    bool startupComplete() const;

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
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption, bool clears,
                        std::function<void()> handler, const QKeySequence& key = {});
    void setMenusEnabled(bool on);
    void applyStatusBar(const StatusBarLayout& l);
    void applyWindowPlace(const WindowPlace& place);
    WindowPlace currentPlace() const;
    void timerTick();
    void shutdown();
    void setStripVisible(QWidget* strip, bool& sw, bool on);
    void openToolbarSettings();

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

    QMenu* mnuFile_ = nullptr;
    QMenu* mnuEdit_ = nullptr;
    QMenu* mnuSet_ = nullptr;
    QMenu* mnuHelp_ = nullptr;

    std::unique_ptr<MemoryViewer> viewer_;
    std::unique_ptr<MemoryCommands> commands_;

    bool timerDone_ = false;
    bool closing_ = false;
    bool memoriesLoaded_ = false;
    double statusHeightTwips_ = 405;
    WindowPlace normalPlace_{};
};
