#pragma once

#include "help/HelpRequest.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>
#include <memory>

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QAction;
class QListWidget;
class TopicSearch;

// Shows the topics of a help collection: it reads them from the engine, not from files.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr) : QTextBrowser(parent) {}
    void setEngine(QHelpEngine* engine) { engine_ = engine; }
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine* engine_ = nullptr;
};

// The help viewer's window for one help file: contents, keyword list with its filter field,
// full-text search, and the topic browser with back and forward.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpWindow(const QString& file, QWidget* parent = nullptr);
    ~HelpWindow() override;

    const QString& file() const { return file_; }
    // Empty when the file opened; otherwise what the window tells the user.
    const QString& errorText() const { return error_; }
    // Shows what the request asks for and brings the window forward.
    void handle(const HelpRequest& r);
    void showTopic(const QUrl& url);

    HelpBrowser* browser() const { return browser_; }
    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* keywordField() const { return keywordField_; }
    QLineEdit* searchField() const { return searchField_; }
    QListWidget* searchResults() const { return searchResults_; }
    QWidget* contentsPage() const { return contentsPage_; }
    QWidget* indexPage() const { return indexPage_; }
    QWidget* searchPage() const { return searchPage_; }
    QHelpEngine* engine() const { return engine_; }
    // What is shown, for the program's tests and for anyone asking over the socket.
    QJsonObject status() const;

private:
    bool open();
    void buildWidgets();
    void showIdentifier(const QString& id, const QString& what);
    void showError(const QString& text);
    void bringForward();
    void runSearch(const QString& query);

    QString file_;
    QString error_;
    QHelpEngine* engine_ = nullptr;
    HelpBrowser* browser_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* contentsPage_ = nullptr;
    QWidget* indexPage_ = nullptr;
    QWidget* searchPage_ = nullptr;
    QLineEdit* keywordField_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QListWidget* searchResults_ = nullptr;
    std::unique_ptr<TopicSearch> search_; // read from the engine at the first search
};

// Where the viewer works on a help file: a private copy per user, since the engine opens its
// collection for writing and an installed program folder is read-only.
// Empty with error set when the file cannot be used.
QString PrepareCollection(const QString& file, QString* error);
