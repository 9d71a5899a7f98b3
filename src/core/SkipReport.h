#pragma once

#include "platform/Logging.h"
#include "platform/PlatformError.h"
#include "platform/Ui.h"

#include <QString>
#include <exception>
#include <new>
#include <optional>
#include <utility>

// The skip-and-report rule: a handler runs its steps through step(); a failing step is
// skipped, and report() shows the most recent failure once (OK, no icon) and clears it.
// Every failure is logged once, as it happens, in the caller's category: also one that a
// later failure replaces and the user never sees.
class SkipReport {
public:
    using Category = const QLoggingCategory& (*)();
    explicit SkipReport(Ui& ui, Category category = lcApp) : ui_(ui), category_(category) {}
    SkipReport(const SkipReport&) = delete;
    SkipReport& operator=(const SkipReport&) = delete;

    template <class F>
    bool step(F&& f)
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception& e) {
            fail(textOf(e));
        }
        return false;
    }

    // What the user is told of a failure: never the library's English text for a lack of memory.
    static QString textOf(const std::exception& e)
    {
        if (const auto* p = dynamic_cast<const PlatformError*>(&e))
            return p->text();
        if (dynamic_cast<const std::bad_alloc*>(&e))
            return QStringLiteral(u"メモリが足りないため、処理を完了できませんでした。");
        return QString::fromLocal8Bit(e.what());
    }

    void fail(const QString& text)
    {
        qCWarning(category_).noquote() << "A step failed and was skipped:" << text;
        pending_ = text;
    }
    bool hasPending() const { return pending_.has_value(); }
    const std::optional<QString>& pending() const { return pending_; }

    void report()
    {
        if (!pending_)
            return;
        const QString text = *pending_;
        pending_.reset();
        ui_.message(text, MsgIcon::None, MsgButtons::Ok);
    }

private:
    Ui& ui_;
    Category category_;
    std::optional<QString> pending_;
};
