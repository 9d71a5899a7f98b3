#pragma once

// What the program logs while one of these lives, under the rules given: "pastrel.*=true" as a
// user asked for a report would set, or none for the program's own defaults. Lines of other
// categories go on to the handler before it.
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

class LogCapture {
public:
    struct Line {
        QString category;
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const QString& rules = QStringLiteral("pastrel.*=true"))
    {
        current().store(this);
        QLoggingCategory::setFilterRules(rules);
        previous_ = qInstallMessageHandler(&LogCapture::record);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        current().store(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Line> lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    // The warnings of one category ("pastrel.files").
    QStringList warnings(const char* category) const
    {
        QStringList out;
        for (const Line& l : lines())
            if (l.type == QtWarningMsg && l.category == QLatin1String(category))
                out << l.text;
        return out;
    }
    // Every line, for a failing test's message.
    std::string dump() const
    {
        QString all;
        for (const Line& l : lines())
            all += l.category + QStringLiteral(": ") + l.text + u'\n';
        return all.isEmpty() ? std::string("(nothing logged)") : all.toStdString();
    }

private:
    static std::atomic<LogCapture*>& current()
    {
        static std::atomic<LogCapture*> c{nullptr};
        return c;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        LogCapture* self = current().load();
        if (!self)
            return;
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        if (category.startsWith(QLatin1String("pastrel."))) {
            QMutexLocker lock(&self->mutex_);
            self->lines_.append({category, type, text});
        } else if (self->previous_) {
            self->previous_(type, context, text);
        }
    }

    QtMessageHandler previous_ = nullptr;
    mutable QMutex mutex_;
    QList<Line> lines_;
};
