#pragma once

#include "QtPrinters.h"
#include "app/AppState.h"

// The names and hints of the 21 buttons, as the program fills them at start.
inline void fillToolTables(AppState& s)
{
    const char16_t* names[] = {u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾃｷｽﾄ)", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾋﾞｯﾄﾏｯﾌﾟ)", u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾒﾀﾌｧｲﾙ)"};
    const char16_t* hints[] = {u"ﾃｷｽﾄを扱います。(左:変更,右:消去)", u"ﾋﾞｯﾄﾏｯﾌﾟを扱います。(左:変更,右:消去)",
                               u"ﾒﾀﾌｧｲﾙを扱います。(左:変更,右:消去)"};
    for (int i = 0; i < 3; ++i) {
        s.ToolNames[i] = QString::fromUtf16(names[i]);
        s.ToolHints[i] = QString::fromUtf16(hints[i]);
    }
    for (int i = 3; i <= 11; ++i) {
        s.ToolNames[i] = QStringLiteral("No.") + QString::number(i - 2);
        s.ToolHints[i] = s.ToolNames[i] + QStringLiteral(u" (左:コピー,右:貼り付け,中央:消去)");
    }
    const char16_t* commands[][2] = {
        {u"印刷", u"表示されているデータを印刷します。"},
        {u"プリンタの設定", u"プリンタを設定します(Windowsの他のｱﾌﾟﾘｹｰｼｮﾝにも影響します)。"},
        {u"印刷フォントの選択", u"印刷する時に使用するフォントを選択します。"},
        {u"終了", u"作業を中断し、このプログラムを終了します。"},
        {u"ツールバー", u"表示するツールバーのボタンを変更します。"},
        {u"サウンド", u"各イベントで鳴らすサウンドを変更します。"},
        {u"フォント", u"表示するフォントを変更します。"},
        {u"その他の設定", u"上記以外の設定を変更します。"},
        {u"ヘルプ", u"オンラインヘルプを表示します。"},
    };
    for (int i = 12; i <= 20; ++i) {
        s.ToolNames[i] = QString::fromUtf16(commands[i - 12][0]);
        s.ToolHints[i] = QString::fromUtf16(commands[i - 12][1]);
    }
}

// An order from its ToolBar text form ("0,1,98,99"); places no piece reaches are 99.
inline ToolbarOrder orderFrom(const QString& text)
{
    ToolbarOrder o;
    o.fill(kOrderEnd);
    const QStringList parts = text.split(u',');
    for (int p = 0; p < parts.size() && p < kToolbarOrderSize; ++p)
        o[p] = int16_t(parts[p].toInt());
    return o;
}
