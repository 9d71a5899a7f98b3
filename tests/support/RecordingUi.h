#pragma once

#include "platform/Ui.h"

#include <QList>
#include <QString>

// Records message boxes and answers them with `answer`.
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
    int busyChanges = 0;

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
    QStringList texts() const
    {
        QStringList t;
        for (const auto& m : messages)
            t << m.text;
        return t;
    }
};
