#pragma once

#include "core/Options.h"

#include <QDialog>
#include <array>
#include <functional>

class SettingsStore;
class Ui;
class QCheckBox;
class QGroupBox;
class QPushButton;

// "その他の設定": the seven further options as check boxes. OK takes the options from the
// boxes, writes them and calls layoutStatusBar so a change of Cyaret shows at once; Cancel
// and Esc leave the options and the store as they were.
class frmOthers : public QDialog {
    Q_OBJECT
public:
    frmOthers(Options& options, SettingsStore& settings, Ui& ui, std::function<void()> layoutStatusBar,
              QWidget* parent = nullptr);

    int helpContextId() const { return helpContextId_; }
    // F1 asks for the help context; nothing happens while it is unset.
    std::function<void(int)> onHelpContext;

    QGroupBox* Frame1() const { return frame1_; }
    QCheckBox* Check1(int i) const { return check1_.at(i); }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }

    // The design geometry, in twips, before scaling.
    static constexpr double kBoxTop = 240;
    static constexpr double kBoxHeight = 315;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FillOtherSettings();
    void layOut();
    void ApplyOtherSettings();

    Options& options_;
    SettingsStore& settings_;
    Ui& ui_;
    std::function<void()> layoutStatusBar_;
    int helpContextId_ = 0;

    QGroupBox* frame1_ = nullptr;
    std::array<QCheckBox*, 7> check1_{};
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
};
