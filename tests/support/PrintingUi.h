#pragma once

#include "platform/Ui.h"
#include "platform/qt/QtWindowPlacement.h"

#include <QString>
#include <cstdio>

// The Ui of helper programs and benchmarks that show no window: each message is one line on
// out (none: dropped), after "when: " where when is set, and is answered OK.
class PrintingUi : public Ui {
public:
    explicit PrintingUi(std::FILE* out = stdout) : out_(out) {}

    const char* when = nullptr;
    bool shown = false;

    MsgResult message(const QString& text, MsgIcon, MsgButtons) override
    {
        shown = true;
        if (out_) {
            if (when)
                std::fprintf(out_, "%s: ", when);
            std::fprintf(out_, "%s\n", text.toUtf8().constData());
        }
        return MsgResult::Ok;
    }
    void setBusyPointer(bool) override {}
    WindowPlacement& placement() override { return placement_; }

private:
    std::FILE* out_;
    ClientPlacement placement_;
};
