#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Full-text search over the topics of a help file. Japanese has no spaces between words, so
// a word is found wherever it stands in the text, not only as a whole token; letters match
// regardless of case and of full or half width.
class TopicSearch {
public:
    struct Topic {
        QUrl url;
        QString title;
        QString text; // plain text, without markup
    };
    struct Hit {
        QUrl url;
        QString title;
        QString excerpt; // the text around the first place found
    };

    explicit TopicSearch(QList<Topic> topics);

    // Topics holding every word of the query (split at blanks, the ideographic one too), those
    // with the words in their title first, then by how often the words occur.
    QList<Hit> find(const QString& query) const;

private:
    struct Entry {
        Topic topic;
        QString foldedTitle, foldedText;
    };
    QList<Entry> entries_;
};

// Plain text of a topic's HTML and its title.
TopicSearch::Topic TopicFromHtml(const QUrl& url, const QByteArray& html);
