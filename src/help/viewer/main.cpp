// The help viewer: shows the program's help file, one window per user, reused by later requests.
#include "help/HelpRequest.h"
#include "help/viewer/HelpWindow.h"
#include "help/viewer/ViewerServer.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pastrel-help"));
    QApplication::setOrganizationName(QStringLiteral("Pastrel"));

    const QStringList args = QApplication::arguments().mid(1);
    QString serverName = HelpServerName();
    if (const qsizetype i = args.indexOf(QStringLiteral("--server")); i >= 0 && i + 1 < args.size())
        serverName = args[i + 1];

    const std::optional<HelpRequest> request = ParseHelpRequestArguments(args);
    if (!request) {
        QMessageBox::critical(nullptr, QStringLiteral(u"Pastrel ヘルプ"),
                              QStringLiteral(u"このプログラムは Pastrel のヘルプを表示します。Pastrel のヘルプメニューから開いてください。"));
        return 2;
    }
    // A viewer runs already: it shows this request.
    if (ViewerServer::forward(serverName, EncodeHelpRequest(*request)))
        return 0;

    for (const char* name : {"qtbase_ja", "qt_help_ja"}) {
        auto* t = new QTranslator(&app);
        if (t->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(t);
    }

    std::unique_ptr<HelpWindow> window;
    qint64 newest = 0;
    const auto handle = [&](HelpRequest r) {
        // A request that reaches us after a later one was shown is out of date: two viewers
        // started together hand theirs over in either order.
        if (r.madeAt == 0)
            r.madeAt = HelpRequestClock();
        if (r.madeAt < newest)
            return;
        newest = r.madeAt;
        // Another help file than the open one gets a window of its own.
        if (!window || window->file() != r.file)
            window = std::make_unique<HelpWindow>(r.file);
        window->handle(r);
    };
    ViewerServer server(
        serverName,
        [&](const QByteArray& line) {
            if (const std::optional<HelpRequest> r = DecodeHelpRequest(line))
                handle(*r);
        },
        [&] { return window ? window->status() : QJsonObject(); });
    if (!server.listen()) {
        // Another viewer came up in the meantime.
        if (ViewerServer::forward(serverName, EncodeHelpRequest(*request)))
            return 0;
    }
    handle(*request);
    return app.exec();
}
