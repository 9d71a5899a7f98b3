#pragma once

#include "print/PrintRun.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;
struct AppState;
class PrinterSurface;
class SoundPlayer;
class Ui;

// The progress window: prints the text one line per 100 ms tick, shows the progress as a bar
// with its percentage and the copy in its caption, and lets the user stop.
class frmPrint : public QDialog, public PrintHost {
    Q_OBJECT
public:
    frmPrint(const AppState& state, const QString& text, int copies, PrinterSurface& printer, Ui& ui,
             SoundPlayer& sound, QWidget* parent = nullptr);
    ~frmPrint() override;

    PrintRun& run() { return *run_; }
    QTimer* Timer1() const { return timer1_; }
    QLabel* Label1() const { return label1_; }
    QWidget* Picture1() const { return picture1_; }
    QWidget* Picture2() const { return picture2_; }
    QLabel* Label2() const { return label2_; }
    QLabel* Label3() const { return label3_; }
    QPushButton* Command1() const { return command1_; }

protected:
    // The close box asks as the stop button does; only the run closes the window.
    void closeEvent(QCloseEvent* e) override;
    // Esc: a stop request, consumed.
    void reject() override;

private:
    void load();
    // PrintHost
    void setCaption(const QString& caption) override;
    QString percentShown() const override;
    void showPercent(int percent, const QString& text) override;
    bool confirmStop() override;
    void finished() override;
    void closeWindow() override;
    void reportFailure(const QString& text) override;

    const AppState& state_;
    PrinterSurface& printer_;
    Ui& ui_;
    SoundPlayer& sound_;
    const int copies_;
    std::unique_ptr<PrintRun> run_;
    bool closing_ = false;

    QLabel* label1_ = nullptr;
    QWidget* picture1_ = nullptr;
    QWidget* picture2_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QPushButton* command1_ = nullptr;
    QTimer* timer1_ = nullptr;
};
