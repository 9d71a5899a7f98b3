/*
 * Searches help topics held in memory. The constructor stores a folded copy of each title and text
 * beside the original; find folds the query the same way, matches against those copies and cuts
 * its excerpts from the original text. That works only because folding never changes a string's
 * length.
 */
#include "help/viewer/TopicSearch.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>

namespace {
// Folding keeps every character where it was (NFKC can turn one into several), so a place
// found in the folded text is the same place in the shown text.
QString fold(const QString& s)
{
    // Full-width Ａ (0xFF21) less 0xFEE0 is 0x41, A, which case folding then turns into a.
    QString out = s;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0)); // full-width ASCII
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        c = c.toCaseFolded();
    }
    return out;
}

QString excerptAround(const QString& text, qsizetype at, qsizetype length)
{
    // With 200 characters of text and a 3-character match at 50, the cut runs from 30 to 93 and
    // gets an ellipsis at both ends.
    constexpr qsizetype kBefore = 20, kAfter = 40;
    const qsizetype from = std::max<qsizetype>(0, at - kBefore);
    const qsizetype to = std::min(text.size(), at + length + kAfter);
    QString s = text.mid(from, to - from).simplified();
    if (from > 0)
        s.prepend(QStringLiteral("…"));
    if (to < text.size())
        s.append(QStringLiteral("…"));
    return s;
}
} // namespace

TopicSearch::TopicSearch(QList<Topic> topics)
{
    entries_.reserve(topics.size());
    for (Topic& t : topics) {
        Entry e {std::move(t), {}, {}};
        e.foldedTitle = fold(e.topic.title);
        e.foldedText = fold(e.topic.text);
        entries_.append(std::move(e));
    }
}

QList<TopicSearch::Hit> TopicSearch::find(const QString& query) const
{
    // The ideographic space is already a plain blank after folding, so one split handles both.
    const QStringList words = fold(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    struct Scored {
        Hit hit;
        bool inTitle;
        qsizetype count;
    };
    QList<Scored> found;
    for (const Entry& e : entries_) {
        bool all = true, inTitle = true;
        // first stays -1 when the words stand only in the title; the hit then has an empty
        // excerpt.
        qsizetype count = 0, first = -1, firstLength = 0;
        for (const QString& w : words) {
            const bool title = e.foldedTitle.contains(w);
            const qsizetype n = e.foldedText.count(w);
            if (!title && n == 0) {
                all = false;
                break;
            }
            inTitle = inTitle && title;
            count += n;
            // The excerpt follows the first query word that occurs in the text, even if a later
            // word stands earlier.
            if (first < 0 && n > 0) {
                first = e.foldedText.indexOf(w);
                firstLength = w.size();
            }
        }
        if (!all)
            continue;
        const QString excerpt = first >= 0 ? excerptAround(e.topic.text, first, firstLength) : QString();
        found.append({{e.topic.url, e.topic.title, excerpt}, inTitle, count});
    }
    // Stable, so topics that tie keep the order they were given in.
    std::stable_sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
        if (a.inTitle != b.inTitle)
            return a.inTitle;
        return a.count > b.count;
    });
    QList<Hit> hits;
    for (Scored& s : found)
        hits.append(std::move(s.hit));
    return hits;
}

TopicSearch::Topic TopicFromHtml(const QUrl& url, const QByteArray& html)
{
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(html));
    QString title = doc.metaInformation(QTextDocument::DocumentTitle);
    // A topic without a title element is listed under its file name.
    if (title.isEmpty())
        title = url.fileName();
    return {url, title, doc.toPlainText()};
}
