#pragma once

#include "document/TextSearchEngine.h"

#include <QAbstractListModel>
#include <QCache>
#include <QSet>
#include <QVector>

class DocumentSession;

// Every hit of one query, one row each, in page order: the page (its label
// and number) and a line of context around the hit. A row holds only where
// its hit is; the context is cut from the page's text when a view shows the
// row (from the search's cache, else asked for and filled in when read), so
// a word with a hundred thousand hits stays small.
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        PageRole = Qt::UserRole + 1, // 1-based
        PageNameRole,                // "Page iv (4)" or "Page 4"
        BeforeRole,                  // the context before the hit
        HitRole,                     // the hit's own text
        AfterRole,                   // the context after it
    };

    explicit SearchResultsModel(DocumentSession &session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A new query: the rows go.
    void clear();
    // Hits found next, in page order after those held.
    void append(const QList<TextPageHits> &batch);

    int hitCount() const { return int(_rows.size()); }
    int pageOf(int row) const;
    // Which of its page's hits the row is (0-based).
    int hitIndexOf(int row) const;
    // The row of hit `hit_index` of `page`, or -1.
    int rowOf(int page, int hit_index) const;
    // Every hit of `page`.
    QList<TextHit> hitsOn(int page) const;

    // Characters of context kept on either side of a hit.
    static constexpr int CONTEXT_BEFORE = 40;
    static constexpr int CONTEXT_AFTER = 80;
    // Page texts kept for the context.
    static constexpr int KEPT_PAGE_TEXTS = 64;

private:
    struct Row
    {
        int page;
        int start;
        int length;
    };

    int firstRowOf(int page) const;
    const QString *pageText(int page) const;
    void on_page_text_ready(int page, const std::shared_ptr<const PdfPageText> &layout);
    QString pageName(int page) const;

    DocumentSession &_session;
    TextSearchEngine &_search;
    QVector<Row> _rows;
    mutable QCache<int, QString> _texts;
    mutable QSet<int> _texts_asked;
    QSet<int> _texts_unreadable;
};
