/*
 * Builds the default button names and hints, each table once on first use, and returns references
 * to them; the memory buttons' texts are generated, the others come from fixed lists.
 */
#include "core/ToolTables.h"

namespace {
ToolTexts fill(const char16_t* const (&fixed)[kItemCount], bool hints)
{
    ToolTexts t;
    for (int i = 0; i < kItemCount; ++i) {
        // Indexes 3 to 11 become No.1 to No.9, so the null entries of the fixed lists are never
        // read.
        if (isMemoryItem(i)) {
            const QString name = QStringLiteral("No.") + QString::number(i - 2);
            t[i] = hints ? name + QStringLiteral(u" (左:コピー,右:貼り付け,中央:消去)") : name;
        } else {
            t[i] = QString::fromUtf16(fixed[i]);
        }
    }
    return t;
}
} // namespace

const ToolTexts& DefaultToolNames()
{
    // Position is the ItemIndex: the nine nulls hold the memory places so that the command texts
    // start at 12.
    static const char16_t* const names[kItemCount] = {
        u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾃｷｽﾄ)", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾋﾞｯﾄﾏｯﾌﾟ)", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾒﾀﾌｧｲﾙ)",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        u"印刷", u"プリンタの設定", u"印刷フォントの選択", u"終了", u"ツールバー", u"サウンド",
        u"フォント", u"その他の設定", u"ヘルプ",
    };
    static const ToolTexts table = fill(names, false);
    return table;
}

const ToolTexts& DefaultToolHints()
{
    // Must keep the same order as the names, since both are read by the same index.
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
    static const ToolTexts table = fill(hints, true);
    return table;
}
