#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal on the GUI thread, so that a kill or a
// closing terminal reaches the same close path as the close box.
class SignalBridge : public QObject {
    Q_OBJECT
public:
    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

Q_SIGNALS:
    void terminationRequested();

private:
    static void handler(int);
    static int fds_[2];
    QSocketNotifier* notifier_ = nullptr;
};
