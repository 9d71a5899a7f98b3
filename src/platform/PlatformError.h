#pragma once

#include <QString>
#include <stdexcept>

// A failing platform call. Its text is what the user sees in the skip-and-report message.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};
