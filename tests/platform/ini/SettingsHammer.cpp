// settings_hammer INI SECTION KEY COUNT: writes KEY = 0 .. COUNT-1 one after the other.
#include "platform/ini/QtSettingsStore.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Four arguments follow the program name. Exit code 2 means wrong usage, distinct from the 1
    // of a failed write.
    if (argc != 5)
        return 2;
    QtSettingsStore store(QString::fromLocal8Bit(argv[1]));
    const QString section = QString::fromLocal8Bit(argv[2]);
    const QString key = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLatin1(argv[4]).toInt();
    try {
        // For KEY TodayForm the first value is ` value 0, "TodayForm" `, outer spaces included.
        // toInt gives 0 for a COUNT that is no number, so nothing is written.
        for (int i = 0; i < count; ++i)
            store.WriteSetting(section, key, QStringLiteral(" value %1, \"%2\" ").arg(i).arg(key));
    } catch (const PlatformError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
