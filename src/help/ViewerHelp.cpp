#include "help/ViewerHelp.h"

#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/posix/LocalSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {
// A running viewer answers at once; a socket left by a viewer that died refuses at once.
constexpr int kSendMs = 3000;
} // namespace

ViewerHelp::ViewerHelp(QString viewerProgram, QString serverName)
    : program_(std::move(viewerProgram)), server_(std::move(serverName))
{
}

QString ViewerHelp::besideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pastrel-help"));
}

void ViewerHelp::send(HelpRequest r)
{
    r.madeAt = HelpRequestClock();
    if (SendToLocalServer(server_, EncodeHelpRequest(r), kSendMs))
        return;
    // No viewer answered: start one. A fixed argument vector, no shell.
    QStringList args = HelpRequestArguments(r);
    args << QStringLiteral("--server") << server_;
    if (!QProcess::startDetached(program_, args)) {
        qCWarning(lcHelp).noquote() << "The help viewer cannot be started:" << program_;
        throw PlatformError(QStringLiteral(u"ヘルプを表示できません。ヘルプビューア「%1」を起動できません。")
                                .arg(QDir::toNativeSeparators(program_)));
    }
}
