#include "help/viewer/ViewerServer.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {
constexpr qint64 kMaxLine = 64 * 1024;
}

ViewerServer::ViewerServer(QString name, std::function<void(const QByteArray&)> onRequest,
                           std::function<QJsonObject()> status, QObject* parent)
    : QObject(parent), name_(std::move(name)), onRequest_(std::move(onRequest)), status_(std::move(status))
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                while (s->canReadLine()) {
                    const QByteArray line = s->readLine(kMaxLine);
                    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
                    if (doc.isObject() && doc.object().value(QStringLiteral("status")).toBool()) {
                        s->write(QJsonDocument(status_()).toJson(QJsonDocument::Compact) + '\n');
                        s->flush();
                    } else {
                        onRequest_(line);
                    }
                }
                if (s->bytesAvailable() > kMaxLine)
                    s->abort(); // not one of our requests
            });
        }
    });
}

bool ViewerServer::listen()
{
    // Deciding and listening happen under one lock. Asking first matters: with access options
    // the toolkit renames its new socket into place, so listening where a viewer runs would
    // silently take that viewer's socket instead of failing.
    QLockFile lock(name_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    lock.tryLock(5000); // without the lock the old race is all that is left
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(1000))
        return false; // that viewer takes the requests
    QLocalServer::removeServer(name_); // left by a viewer that died
    return server_->listen(name_);
}

bool ViewerServer::forward(const QString& name, const QByteArray& line)
{
    QLocalSocket s;
    s.connectToServer(name);
    if (!s.waitForConnected(1000))
        return false;
    s.write(line);
    const bool ok = s.waitForBytesWritten(2000) || s.bytesToWrite() == 0;
    s.disconnectFromServer();
    return ok;
}

std::optional<QJsonObject> ViewerServer::askStatus(const QString& name, int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(name);
    if (!s.waitForConnected(timeoutMs))
        return std::nullopt;
    s.write("{\"status\":true}\n");
    s.waitForBytesWritten(timeoutMs);
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(timeoutMs))
            return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(s.readLine(kMaxLine).trimmed());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}
