#pragma once

#include "sound/SoundSettingsRules.h"
#include "sound/TabControlModule.h"

#include <QDialog>
#include <memory>

struct AppState;
class FileOpenDialog;
class FolderSource;
class HelpEngine;
class SettingsStore;
class SoundPlayer;
class Ui;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

// What the sound settings dialog asks of the platform.
struct SoundDialogPorts {
    SettingsStore& settings;
    Ui& ui;
    SoundPlayer& sound;
    FileOpenDialog& fileOpen;
    HelpEngine& help;
    FolderSource& folders;
};

// The sound settings dialog, in the style that WavPro chooses when it opens: tabbed
// ("ｻｳﾝﾄﾞのﾌﾟﾛﾊﾟﾃｨ", a tab control from the component) or classic ("サウンドの設定", the
// folder browser and the sound switch). The widgets only hand the user's actions to
// SoundSettingsRules and show what the rules hold; OK stores, Cancel and Esc drop the edit.
class frmSounds : public QDialog {
    Q_OBJECT
public:
    // tabControl makes the tab control; the tabbed style needs it, the classic one does not.
    frmSounds(AppState& state, const SoundDialogPorts& ports, const TabControlFactory& tabControl,
              QWidget* parent = nullptr);
    ~frmSounds() override;

    SoundSettingsRules& rules() { return *rules_; }
    SoundDialogStyle style() const { return rules_->style(); }
    int helpContextId() const { return helpContextId_; }

    // Tabbed style.
    QTabWidget* SSTab1() const { return sstab1_; }
    QListWidget* List3() const { return list3_; }
    QGroupBox* Frame1() const { return frame1_; }
    QComboBox* Combo1() const { return combo1_; }
    QLabel* Picture2() const { return picture2_; }
    QLabel* playSlot() const { return playSlot_; }
    QLabel* stopSlot() const { return stopSlot_; }
    QTimer* testTimer() const { return timer1_; }
    // Classic style.
    QListWidget* List1() const { return list1_; }
    QListView* List2() const { return list2_; }
    QLabel* folderLabel() const { return folderLabel_; }
    QCheckBox* Check1() const { return check1_; }
    // 1 OK, 2 Cancel; tabbed 5 browse, 6 details; classic 3 test, 4 help.
    QPushButton* Command(int n) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildTabbed(const TabControlFactory& tabControl);
    void buildClassic();
    void layoutTabbed();
    void layoutClassic();
    void placeOnTab();
    // Fits the dialog around its contents (in its own pixels) and centres it.
    void sizeAndCentre(const QRect& contents);
    QListWidget* eventList() const;

    // Makes the view show the rules' selection, folder and faces.
    void showRules();
    void showFaces();
    void afterUserAction();
    void eventSelected(int row);
    void listPicked(int row);
    void startTest();
    void stopTest();
    void testTimerFired();
    void browse();
    void openEntry(int row);
    void classicTest();
    void showHelp();
    void okClicked();

    AppState& state_;
    SoundDialogPorts ports_;
    std::unique_ptr<SoundSettingsRules> rules_;
    int helpContextId_ = 0;
    bool showing_ = false; // the view is being set from the rules

    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;

    QTabWidget* sstab1_ = nullptr;
    QWidget* page_ = nullptr;
    QLabel* label1_ = nullptr;
    QListWidget* list3_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QLabel* label2_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QPushButton* command5_ = nullptr;
    QPushButton* command6_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* picture2_ = nullptr;
    QLabel* playSlot_ = nullptr;
    QLabel* stopSlot_ = nullptr;
    QTimer* timer1_ = nullptr;
    bool speakerPressed_ = false;

    QListWidget* list1_ = nullptr;
    QLabel* label4_ = nullptr;
    QListView* list2_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command4_ = nullptr;
};
