#pragma once

#include "toolbar/ToolbarOrderEditor.h"

#include <QDialog>
#include <functional>

struct AppState;
class SettingsStore;
class Ui;
class QLabel;
class QListWidget;
class QPushButton;

// "ツールバーの設定": which buttons the toolbar shows, in which order, with which separators.
// Works on a copy of the order; OK stores it, saves the ToolBar setting and calls
// relayoutToolbar (hide the strip, LayoutToolbar, show it again only when ToolbarSwitch is on).
class frmToolBarS : public QDialog {
    Q_OBJECT
public:
    frmToolBarS(AppState& state, SettingsStore& settings, Ui& ui, std::function<void()> relayoutToolbar,
                QWidget* parent = nullptr);

    int helpContextId() const { return helpContextId_; }
    // F1 asks for the help context; nothing happens while it is unset.
    std::function<void(int)> onHelpContext;

    const ToolbarOrderEditor& editor() const { return editor_; }
    QListWidget* List1() const { return list1_; }
    QListWidget* List2() const { return list2_; }
    QPushButton* Command(int n) const; // 1 OK, 2 Cancel, 4 hide, 5 show, 6 separator, 8 up, 9 down

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void scaleAndCentre();
    int neededListWidth() const; // pixels, for the longest line and the scroll bar
    void fillLists();
    void runOperation(bool (ToolbarOrderEditor::*op)());
    void syncSelectionFromLists();
    void okClicked();

    AppState& state_;
    SettingsStore& settings_;
    Ui& ui_;
    std::function<void()> relayoutToolbar_;
    ToolbarOrderEditor editor_;
    int helpContextId_ = 0;
    bool filling_ = false;

    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QListWidget* list1_ = nullptr;
    QListWidget* list2_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command4_ = nullptr;
    QPushButton* command5_ = nullptr;
    QPushButton* command6_ = nullptr;
    QPushButton* command8_ = nullptr;
    QPushButton* command9_ = nullptr;
};
