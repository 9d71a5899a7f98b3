#pragma once

#include <QByteArray>
#include <QString>

// Hands bytes to the server listening on the local (Unix domain) socket at path: connects,
// writes them all within timeoutMs and closes. False when no server accepts, as when the
// socket is missing or was left by a server that died, or when the writing does not finish.
// Plain system calls: the toolkit's network library is not worth loading for this.
bool SendToLocalServer(const QString& path, const QByteArray& bytes, int timeoutMs);
