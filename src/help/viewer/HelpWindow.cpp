/*
 * Shows one help file in a window with contents, keyword and search tabs beside a topic browser.
 * The constructor builds the widgets first, then open() works on a private copy from
 * PrepareCollection(), creates the engine on it and connects its models and lists to the pages; on
 * failure the window shows the error instead. Requests enter through handle(), which turns a
 * command into an identifier lookup or a keyword filter and then brings the window forward. Topics
 * reach the browser through showTopic(), and HelpBrowser fetches their data from the engine.
 */
#include "help/viewer/HelpWindow.h"

#include "help/ProgramIcon.h"
#include "help/viewer/TopicSearch.h"
#include "platform/Logging.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kViewerTitle = QStringLiteral(u"Pastrel ヘルプ");

// Messages show the absolute path, so a relative file name also tells the user where it was looked
// for.
QString nativePath(const QString& p) { return QDir::toNativeSeparators(QFileInfo(p).absoluteFilePath()); }

// Writes to a ".part" file and renames it at the end, so the final name never stands for a
// half-written copy. Both removals are needed because QFile::copy() and QFile::rename() refuse to
// overwrite an existing file. The folder must exist already.
bool copyInto(const QString& from, const QString& to)
{
    QFile::remove(to + QStringLiteral(".part"));
    if (!QFile::copy(from, to + QStringLiteral(".part")))
        return false;
    QFile::remove(to);
    return QFile::rename(to + QStringLiteral(".part"), to);
}
} // namespace

// Finds the documentation files the collection refers to, derives a cache folder from the state of
// all of them and copies everything there unless that was done before. The error pointer must not
// be null: each failure writes to it, and success leaves it untouched.
QString PrepareCollection(const QString& file, QString* error)
{
    const QFileInfo fi(file);
    if (!fi.isFile()) {
        *error = QStringLiteral(u"ヘルプファイル「%1」が見つかりません。").arg(nativePath(file));
        return {};
    }
    // Filled while the engine in the block below has the collection open. The block ends that
    // engine's life before any file is copied.
    QStringList parts;
    {
        // Read-only: a damaged file must not be "repaired" into an empty collection.
        QHelpEngineCore core(fi.absoluteFilePath());
        core.setReadOnly(true);
        if (!core.setupData() || core.registeredDocumentations().isEmpty()) {
            *error = QStringLiteral(u"ヘルプファイル「%1」を開けません。壊れているか、ヘルプファイルではありません。")
                         .arg(nativePath(file));
            return {};
        }
        for (const QString& ns : core.registeredDocumentations())
            parts << core.documentationFileName(ns);
    }
    // The folder name depends on the path, size and modification time of the collection and of
    // each documentation file. If one of them changes, the hash differs and a new copy is made in
    // another folder, so a stale copy is not picked up. File contents are not read for this.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& p : QStringList(fi.absoluteFilePath()) + parts) {
        const QFileInfo part(p);
        if (!part.isFile()) {
            *error = QStringLiteral(u"ヘルプファイルの一部「%1」が見つかりません。").arg(nativePath(p));
            return {};
        }
        hash.addData(part.absoluteFilePath().toUtf8());
        hash.addData(QByteArray::number(part.size()));
        hash.addData(QByteArray::number(part.lastModified().toMSecsSinceEpoch()));
    }
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // The first 16 hex digits, 8 of the 20 bytes of the SHA-1, are enough to tell the folders
    // apart and keep the path short.
    const QString dir = QDir(base).filePath(QStringLiteral("pastrel/help/") + QString::fromLatin1(hash.result().toHex().left(16)));
    const QString copy = QDir(dir).filePath(fi.fileName());
    // The collection is copied last, so finding it means its documentation files were put in place
    // before it. Changing the copy order below would break this test.
    if (QFileInfo::exists(copy))
        return copy; // the same file as before
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral(u"ヘルプの作業フォルダ「%1」を作れません。").arg(QDir::toNativeSeparators(dir));
        return {};
    }
    // The documentation first: the collection names it by its file name beside it.
    for (const QString& p : parts) {
        if (!copyInto(p, QDir(dir).filePath(QFileInfo(p).fileName()))) {
            *error = QStringLiteral(u"ヘルプファイル「%1」を読めません。").arg(nativePath(p));
            return {};
        }
    }
    if (!copyInto(fi.absoluteFilePath(), copy)) {
        *error = QStringLiteral(u"ヘルプファイル「%1」を読めません。").arg(nativePath(file));
        return {};
    }
    return copy;
}

// QTextBrowser asks here for pages and also for the images and style sheets they name. Addresses
// with the qthelp scheme exist only inside the help files, so the engine must supply them; other
// schemes take the normal route.
QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (engine_ && name.scheme() == QLatin1String("qthelp"))
        return engine_->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(const QString& file, QWidget* parent) : QMainWindow(parent), file_(file)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowIcon(ProgramIcon());
    setWindowTitle(kViewerTitle);
    resize(820, 600);
    // The widgets must exist before open(), which places the engine's lists into the pages, and
    // before showError(), which writes into the browser.
    buildWidgets();
    if (!open()) {
        qCWarning(lcHelp).noquote() << "The help file cannot be opened:" << file_ << ":" << error_;
        showError(error_);
    }
}

HelpWindow::~HelpWindow()
{
    // The help widgets use the engine's models: they go before the engine.
    delete takeCentralWidget();
    // The engine was created without a parent, so it has no Qt owner to delete it. Deleting a null
    // pointer does nothing, which covers a file that never got an engine.
    delete engine_;
}

void HelpWindow::buildWidgets()
{
    auto* split = new QSplitter(this);
    tabs_ = new QTabWidget(split);
    tabs_->setObjectName(QStringLiteral("tabs"));
    browser_ = new HelpBrowser(split);
    browser_->setObjectName(QStringLiteral("browser"));
    browser_->setOpenLinks(true);
    // Links to other schemes are not handed to the desktop's browser.
    browser_->setOpenExternalLinks(false);
    split->addWidget(tabs_);
    split->addWidget(browser_);
    // Extra width goes to the topic browser when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 580});
    setCentralWidget(split);

    contentsPage_ = new QWidget;
    indexPage_ = new QWidget;
    searchPage_ = new QWidget;
    // The order of these calls fixes the tab numbers that status() reports: 0 for contents, 1 for
    // keywords, 2 for search.
    tabs_->addTab(contentsPage_, QStringLiteral(u"目次(&C)"));
    tabs_->addTab(indexPage_, QStringLiteral(u"キーワード(&K)"));
    tabs_->addTab(searchPage_, QStringLiteral(u"検索(&S)"));

    auto* indexLayout = new QVBoxLayout(indexPage_);
    auto* label = new QLabel(QStringLiteral(u"探したい語を入力してください(&W):"), indexPage_);
    keywordField_ = new QLineEdit(indexPage_);
    keywordField_->setObjectName(QStringLiteral("keywordField"));
    label->setBuddy(keywordField_);
    indexLayout->addWidget(label);
    indexLayout->addWidget(keywordField_);

    auto* searchLayout = new QVBoxLayout(searchPage_);
    auto* searchLabel = new QLabel(QStringLiteral(u"検索する語を入力してください(&W):"), searchPage_);
    searchField_ = new QLineEdit(searchPage_);
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchLabel->setBuddy(searchField_);
    searchResults_ = new QListWidget(searchPage_);
    searchResults_->setObjectName(QStringLiteral("searchResults"));
    searchResults_->setWordWrap(true);
    searchResults_->setSpacing(3);
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(searchField_);
    searchLayout->addWidget(searchResults_, 1);
    connect(searchField_, &QLineEdit::textChanged, this, &HelpWindow::runSearch);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (tabs_->currentWidget() == searchPage_)
            searchField_->setFocus(Qt::OtherFocusReason);
    });
    // Enter in the search field opens the first result, so the user need not move to the list.
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        if (searchResults_->count() > 0)
            showTopic(searchResults_->item(0)->data(Qt::UserRole).toUrl());
    });
    connect(searchResults_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showTopic(item->data(Qt::UserRole).toUrl()); });

    QToolBar* bar = addToolBar(QStringLiteral(u"移動"));
    bar->setObjectName(QStringLiteral("navigation"));
    bar->setMovable(false);
    QAction* back = bar->addAction(QStringLiteral(u"← 戻る"), browser_, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    // Both buttons start disabled, since there is no history yet; the browser's signals below
    // switch them from then on.
    back->setEnabled(false);
    QAction* forward = bar->addAction(QStringLiteral(u"進む →"), browser_, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    bar->addAction(QStringLiteral(u"目次"), this, [this] { showIdentifier(kContentsIdentifier, QStringLiteral(u"目次")); });
    // Follows topics opened by any route, including links and the back button. Pages written with
    // setHtml() do not change the source, so the code showing them sets the window title itself.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString t = browser_->documentTitle();
        setWindowTitle(t.isEmpty() ? kViewerTitle : t + QStringLiteral(" - ") + kViewerTitle);
    });
}

// Returns false with error_ filled. If no private copy could be made, engine_ stays null, and the
// methods that look up or show topics test for that.
bool HelpWindow::open()
{
    const QString copy = PrepareCollection(file_, &error_);
    if (copy.isEmpty())
        return false;
    engine_ = new QHelpEngine(copy);
    engine_->setUsesFilterEngine(true);
    if (!engine_->setupData()) {
        error_ = QStringLiteral(u"ヘルプファイル「%1」を開けません。(%2)").arg(nativePath(file_), engine_->error());
        return false;
    }
    // The browser needs the engine before the first topic is requested, or its qthelp address
    // could not be resolved.
    browser_->setEngine(engine_);

    QHelpContentWidget* contents = engine_->contentWidget();
    contents->setObjectName(QStringLiteral("contents"));
    auto* contentsLayout = new QVBoxLayout(contentsPage_);
    contentsLayout->addWidget(contents);
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showTopic);
    // The contents model is filled in the background, so expanding the tree right away would find
    // it empty. This waits for the signal and opens the top level.
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents, [contents] { contents->expandToDepth(0); });

    QHelpIndexWidget* index = engine_->indexWidget();
    index->setObjectName(QStringLiteral("index"));
    // The cast holds because buildWidgets() gave this page a QVBoxLayout; the list lands below the
    // keyword field.
    static_cast<QVBoxLayout*>(indexPage_->layout())->addWidget(index);
    connect(keywordField_, &QLineEdit::textChanged, index, [index](const QString& t) { index->filterIndices(t); });
    connect(keywordField_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { showTopic(link.url); });
    // A keyword may lead to several topics; the first is opened without asking.
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& links, const QString&) {
        if (!links.isEmpty())
            showTopic(links.first().url);
    });

    return true;
}

// Runs at each change of the search field and rebuilds the result list from nothing.
void HelpWindow::runSearch(const QString& query)
{
    searchResults_->clear();
    if (!engine_)
        return;
    // The first search reads each file with the html extension from all registered documentation,
    // which makes it the slow one. Later searches reuse the topics held in search_.
    if (!search_) {
        QList<TopicSearch::Topic> topics;
        for (const QString& ns : engine_->registeredDocumentations()) {
            for (const QUrl& url : engine_->files(ns, QString(), QStringLiteral("html")))
                topics.append(TopicFromHtml(url, engine_->fileData(url)));
        }
        search_ = std::make_unique<TopicSearch>(std::move(topics));
    }
    for (const TopicSearch::Hit& hit : search_->find(query)) {
        // Passing the list as parent adds the item and gives the list ownership. An excerpt goes
        // on a second line, and a hit without one shows its title alone.
        auto* item = new QListWidgetItem(hit.excerpt.isEmpty() ? hit.title : hit.title + QLatin1Char('\n') + hit.excerpt,
                                         searchResults_);
        // The address travels with the item; activating it or pressing Enter in the search field
        // reads it back from this role.
        item->setData(Qt::UserRole, hit.url);
    }
}

void HelpWindow::showError(const QString& text)
{
    tabs_->setEnabled(false);
    // The text contains a file name, which may hold characters such as '&' or '<', so it is
    // escaped before it becomes HTML.
    browser_->setHtml(QStringLiteral("<h2>") + text.toHtmlEscaped()
                      + QStringLiteral(u"</h2><p>プログラムを入れ直すと、ヘルプファイルも元に戻ります。</p>"));
    setWindowTitle(QStringLiteral(u"ヘルプファイルを開けません - ") + kViewerTitle);
}

void HelpWindow::showTopic(const QUrl& url)
{
    if (!engine_)
        return;
    browser_->setSource(url);
}

// The id is what the engine looks up, and what is the wording for the user if nothing is found.
// Context number 12 looks up "context-12" and would be reported as "番号 12". If several topics
// carry the identifier, the first is shown.
void HelpWindow::showIdentifier(const QString& id, const QString& what)
{
    if (!engine_)
        return;
    const QList<QHelpLink> links = engine_->documentsForIdentifier(id);
    if (links.isEmpty()) {
        qCWarning(lcHelp).noquote() << "No help topic for the identifier" << id << "in" << file_;
        browser_->setHtml(QStringLiteral(u"<h2>「%1」のトピックはこのヘルプファイルにありません。</h2>").arg(what.toHtmlEscaped()));
        setWindowTitle(kViewerTitle);
        return;
    }
    showTopic(links.first().url);
}

void HelpWindow::handle(const HelpRequest& r)
{
    // Without an engine the switch is skipped, but the window still comes forward so that the user
    // sees the error page.
    if (engine_) {
        switch (r.command) {
        case HelpCommand::Contents:
            tabs_->setCurrentWidget(contentsPage_);
            showIdentifier(kContentsIdentifier, QStringLiteral(u"目次"));
            break;
        case HelpCommand::HelpOnHelp:
            showIdentifier(kHelpOnHelpIdentifier, QStringLiteral(u"ヘルプの使い方"));
            break;
        case HelpCommand::Context:
            showIdentifier(ContextIdentifier(r.context), QStringLiteral(u"番号 %1").arg(r.context));
            break;
        case HelpCommand::PartialKey:
            // A keyword request fills the filter and leaves the topic in the browser as it is; the
            // user picks from the list.
            tabs_->setCurrentWidget(indexPage_);
            keywordField_->setText(r.key);
            // setText() sends textChanged only when the text differs, so a repeated request for
            // the same key would not reach the list through the signal. The direct call filters in
            // both cases.
            engine_->indexWidget()->filterIndices(r.key);
            keywordField_->selectAll();
            break;
        }
    }
    bringForward();
    // Focus is set after the window has been shown and activated, and the text selected above is
    // then replaced by the first thing typed.
    if (engine_ && r.command == HelpCommand::PartialKey)
        keywordField_->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::bringForward()
{
    show();
    // show() alone leaves a minimized window minimized. Only that flag is cleared, so a maximized
    // window stays maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

// Reads the live widgets, so it reflects what the user did since the last request as well. It
// works without an engine, because the browser, tabs and keyword field are made before the file is
// opened.
QJsonObject HelpWindow::status() const
{
    return {{QStringLiteral("pid"), qint64(QApplication::applicationPid())},
            {QStringLiteral("file"), file_},
            {QStringLiteral("error"), error_},
            {QStringLiteral("title"), browser_->documentTitle()},
            {QStringLiteral("url"), browser_->source().toString()},
            {QStringLiteral("tab"), tabs_->currentIndex()},
            {QStringLiteral("filter"), keywordField_->text()},
            {QStringLiteral("filterFocused"), focusWidget() == keywordField_}};
}
