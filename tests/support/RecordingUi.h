/*
 * A Ui that shows nothing: message() logs the box and returns a preset answer at once, and the
 * busy pointer is kept as its last state and a count of calls.
 */
#pragma once

#include "platform/Ui.h"
#include "platform/qt/QtWindowPlacement.h"

#include <QList>
#include <QString>

// Records message boxes and answers them with `answer`. Windows go where asked unless a test
// gives another placement.
class RecordingUi : public Ui {
public:
    struct Message {
        QString text;
        MsgIcon icon;
        MsgButtons buttons;
    };
    QList<Message> messages;
    MsgResult answer = MsgResult::Ok;
    bool busy = false;
    // Counts calls, not changes of value: setting true twice adds 2.
    int busyChanges = 0;
    ClientPlacement clientPlacement;
    // Not owned: a replacement must be non-null and outlive its use through placement().
    WindowPlacement* placer = &clientPlacement;

    MsgResult message(const QString& text, MsgIcon icon, MsgButtons buttons) override
    {
        messages.append({text, icon, buttons});
        return answer;
    }
    void setBusyPointer(bool b) override
    {
        busy = b;
        ++busyChanges;
    }
    WindowPlacement& placement() override { return *placer; }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& m : messages)
            t << m.text;
        return t;
    }
};
