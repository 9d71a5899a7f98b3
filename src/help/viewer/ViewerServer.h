#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;

// The one running viewer of a user: it listens on the help socket and takes the requests of
// later F1 presses. A line {"status":true} is answered with what the viewer shows.
class ViewerServer : public QObject {
    Q_OBJECT
public:
    ViewerServer(QString name, std::function<void(const QByteArray&)> onRequest,
                 std::function<QJsonObject()> status, QObject* parent = nullptr);

    // False when another viewer listens already; a socket left by a viewer that died is
    // taken over.
    bool listen();

    // Hands a line to the viewer that listens on name; false when none answers.
    static bool forward(const QString& name, const QByteArray& line);
    // Asks the running viewer what it shows.
    static std::optional<QJsonObject> askStatus(const QString& name, int timeoutMs = 3000);

private:
    QString name_;
    std::function<void(const QByteArray&)> onRequest_;
    std::function<QJsonObject()> status_;
    QLocalServer* server_ = nullptr;
};
