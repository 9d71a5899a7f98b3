#include "memory/MemoryViewer.h"

#include "core/AppState.h"
#include "memory/CaretPosition.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"
#include "platform/ClipboardService.h"
#include "platform/SkipReport.h"

#include <QLabel>

MemoryViewer::MemoryViewer(AppState& state, ClipboardService& clipboard, Ui& ui, ViewWidgets widgets)
    : state_(state), clipboard_(clipboard), ui_(ui), w_(widgets)
{
}

void MemoryViewer::ShowItem(int item)
{
    SkipReport r(ui_);
    const auto textSteps = [&](auto getText) {
        r.step([&] { w_.Text1->setText(getText()); });
        w_.Image5->hide();
        w_.Text1->show();
    };
    const auto bitmapSteps = [&](auto getPicture) {
        r.step([&] { w_.Image5->setPicture(getPicture()); });
        w_.Picture3->setPicture(Picture());
        w_.Text1->hide();
        w_.Image5->show();
    };
    const auto metafileSteps = [&](auto getPicture) {
        w_.Image5->setPicture(Picture());
        r.step([&] { w_.Picture3->setPicture(getPicture()); });
        w_.Text1->hide();
        w_.Image5->hide();
    };

    if (item == 0) {
        textSteps([&] { return clipboard_.ClipboardGetText(); });
    } else if (item == 1) {
        bitmapSteps([&] { return clipboard_.ClipboardGetPicture(kCfBitmap); });
    } else if (item == 2) {
        metafileSteps([&] { return clipboard_.ClipboardGetPicture(kCfMetafile); });
    } else if (item >= 3 && item <= 11) {
        const int n = item - 2;
        switch (state_.currentFormat()) {
        case kText: textSteps([&] { return state_.bank.text(n); }); break;
        case kBitmap: bitmapSteps([&] { return state_.bank.bitmap(n); }); break;
        case kMetafile: metafileSteps([&] { return state_.bank.metafile(n); }); break;
        }
    }
    // A newly set text has its caret at the start.
    w_.Label5->setText(w_.Text1->isVisibleTo(w_.Picture3) ? caretCaption(1, 1) : caretCaption(0, 0));
    r.report();
}

void MemoryViewer::UpdateCaretPosition()
{
    if (!state_.StatusBarSwitch || !state_.options.Cyaret)
        return;
    const CaretPosition pos = caretPositionAt(w_.Text1->text(), w_.Text1->selectionStart());
    w_.Label5->setText(caretCaption(pos.column, pos.row));
}

void MemoryViewer::showEmptyText()
{
    w_.Text1->setText(QString());
    w_.Text1->show();
}
