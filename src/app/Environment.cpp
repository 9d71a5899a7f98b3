#include "app/Environment.h"

#include "platform/FileSystem.h"
#include "sound/PathStyle.h"

#include <QDir>

void FillToolTables(AppState& s)
{
    static const char16_t* const names[kItemCount] = {
        u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾃｷｽﾄ)", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾋﾞｯﾄﾏｯﾌﾟ)", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾒﾀﾌｧｲﾙ)",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        u"印刷", u"プリンタの設定", u"印刷フォントの選択", u"終了", u"ツールバー", u"サウンド",
        u"フォント", u"その他の設定", u"ヘルプ",
    };
    static const char16_t* const hints[kItemCount] = {
        u"ﾃｷｽﾄを扱います。(左:変更,右:消去)",
        u"ﾋﾞｯﾄﾏｯﾌﾟを扱います。(左:変更,右:消去)",
        u"ﾒﾀﾌｧｲﾙを扱います。(左:変更,右:消去)",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        u"表示されているデータを印刷します。",
        u"プリンタを設定します(Windowsの他のｱﾌﾟﾘｹｰｼｮﾝにも影響します)。",
        u"印刷する時に使用するフォントを選択します。",
        u"作業を中断し、このプログラムを終了します。",
        u"表示するツールバーのボタンを変更します。",
        u"各イベントで鳴らすサウンドを変更します。",
        u"表示するフォントを変更します。",
        u"上記以外の設定を変更します。",
        u"オンラインヘルプを表示します。",
    };
    for (int i = 0; i < kItemCount; ++i) {
        if (i >= 3 && i <= 11) {
            s.ToolNames[i] = QStringLiteral("No.") + QString::number(i - 2);
            s.ToolHints[i] = s.ToolNames[i] + QStringLiteral(u" (左:コピー,右:貼り付け,中央:消去)");
        } else {
            s.ToolNames[i] = QString::fromUtf16(names[i]);
            s.ToolHints[i] = QString::fromUtf16(hints[i]);
        }
    }
}

void FillSoundDefaults(SoundEventTable& t)
{
    t[kProgStart] = {QStringLiteral(u"プログラムの起動"), QStringLiteral("not"), QStringLiteral("ProgStart")};
    t[kProgEnd] = {QStringLiteral(u"プログラムの終了"), QStringLiteral("not"), QStringLiteral("ProgEnd")};
    t[kPrintStop] = {QStringLiteral(u"印刷中止"), QStringLiteral("media/chord.wav"), QStringLiteral("PrintStop")};
    t[kPrintEnd] = {QStringLiteral(u"印刷終了"), QStringLiteral("media/tada.wav"), QStringLiteral("PrintEnd")};
}

Folders FindFolders(const QString& programDir, const QString& userDataDir)
{
    Folders f;
    f.AppDir = PathStyle::native().withSeparator(QDir::cleanPath(programDir));
    f.WindowsDir = f.AppDir;
    f.SystemDir = f.AppDir;
    f.MemoryDir = f.AppDir;
    if (!FileSystem::isWritableDir(f.AppDir) && !userDataDir.isEmpty()) {
        QDir().mkpath(userDataDir);
        f.MemoryDir = PathStyle::native().withSeparator(QDir::cleanPath(userDataDir));
    }
    return f;
}

QString MissingTabControlMessage(const QString& systemDir)
{
    return QStringLiteral(u"ｶｽﾀﾑ ｺﾝﾄﾛｰﾙ「") + systemDir + QString::fromUtf16(kTabControlFile)
        + QStringLiteral(u"」が見つかりません。\nテキストを参考に入手してください。\n"
                         u"なお、このｺﾝﾄﾛｰﾙがないと「サウンドの設定」が使用できません。");
}
