#include "SearchResultsModel.h"

#include "session/DocumentSession.h"

#include <algorithm>

namespace {
// The text between two points of a page, on one line.
QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
}
} // namespace

SearchResultsModel::SearchResultsModel(DocumentSession &session, QObject *parent)
    : QAbstractListModel(parent)
    , _session(session)
    , _search(session.textSearch())
    , _texts(KEPT_PAGE_TEXTS)
{
    connect(&_search, &TextSearchEngine::pageTextReady, this, &SearchResultsModel::on_page_text_ready);
    connect(&session, &DocumentSession::pageLabelsChanged, this, [this] {
        if (!_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(_rows.size()) - 1), {Qt::DisplayRole, PageNameRole});
    });
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return QVariant();
    const Row &row = _rows.at(index.row());
    switch (role) {
    case PageRole:
        return row.page;
    case PageNameRole:
        return pageName(row.page);
    case Qt::ToolTipRole:
    case Qt::DisplayRole:
    case BeforeRole:
    case HitRole:
    case AfterRole:
        break;
    default:
        return QVariant();
    }
    const QString *text = pageText(row.page);
    if (!text || row.start + row.length > text->size())
        return role == Qt::DisplayRole ? QVariant(pageName(row.page)) : QVariant(QString());
    const int before_start = std::max(0, row.start - CONTEXT_BEFORE);
    const QString before = oneLine(text->mid(before_start, row.start - before_start));
    const QString hit = oneLine(text->mid(row.start, row.length));
    const QString after = oneLine(text->mid(row.start + row.length, CONTEXT_AFTER));
    switch (role) {
    case BeforeRole:
        return before;
    case HitRole:
        return hit;
    case AfterRole:
        return after;
    default:
        return QStringLiteral("%1: %2%3%4").arg(pageName(row.page), before.trimmed().isEmpty() ? QString() : before,
                                                hit, after);
    }
}

void SearchResultsModel::clear()
{
    _texts_unreadable.clear();
    beginResetModel();
    _rows.clear();
    _rows.squeeze();
    endResetModel();
}

void SearchResultsModel::append(const QList<TextPageHits> &batch)
{
    qsizetype added = 0;
    for (const TextPageHits &page : batch)
        added += page.hits.size();
    if (added == 0)
        return;
    const int first = int(_rows.size());
    beginInsertRows(QModelIndex(), first, int(first + added - 1));
    _rows.reserve(_rows.size() + added);
    for (const TextPageHits &page : batch) {
        for (const TextHit &hit : page.hits)
            _rows.append(Row{page.page, hit.start, hit.length});
    }
    endInsertRows();
}

int SearchResultsModel::pageOf(int row) const
{
    return row >= 0 && row < _rows.size() ? _rows.at(row).page : 0;
}

int SearchResultsModel::firstRowOf(int page) const
{
    const auto found = std::lower_bound(_rows.cbegin(), _rows.cend(), page,
                                        [](const Row &row, int wanted) { return row.page < wanted; });
    return found != _rows.cend() && found->page == page ? int(found - _rows.cbegin()) : -1;
}

int SearchResultsModel::hitIndexOf(int row) const
{
    const int page = pageOf(row);
    return page > 0 ? row - firstRowOf(page) : -1;
}

int SearchResultsModel::rowOf(int page, int hit_index) const
{
    const int first = firstRowOf(page);
    if (first < 0 || hit_index < 0)
        return -1;
    const int row = first + hit_index;
    return row < _rows.size() && _rows.at(row).page == page ? row : -1;
}

QList<TextHit> SearchResultsModel::hitsOn(int page) const
{
    QList<TextHit> hits;
    for (int row = std::max(0, firstRowOf(page)); row < _rows.size() && _rows.at(row).page == page; ++row)
        hits.append(TextHit{_rows.at(row).start, _rows.at(row).length});
    return hits;
}

const QString *SearchResultsModel::pageText(int page) const
{
    if (const QString *kept = _texts.object(page))
        return kept;
    QString text;
    if (_search.cachedText(page, &text)) {
        _texts.insert(page, new QString(text));
        return _texts.object(page);
    }
    if (!_texts_asked.contains(page) && !_texts_unreadable.contains(page)) {
        _texts_asked.insert(page);
        _search.requestPageText(page);
    }
    return nullptr;
}

void SearchResultsModel::on_page_text_ready(int page, const std::shared_ptr<const PdfPageText> &layout)
{
    if (!_texts_asked.remove(page))
        return;
    if (!layout) {
        _texts_unreadable.insert(page); // not asked for again on every paint
        return;
    }
    _texts.insert(page, new QString(layout->text));
    const int first = firstRowOf(page);
    if (first < 0)
        return;
    int last = first;
    while (last + 1 < _rows.size() && _rows.at(last + 1).page == page)
        ++last;
    Q_EMIT dataChanged(index(first), index(last));
}

QString SearchResultsModel::pageName(int page) const
{
    const PageLabels &labels = _session.pageLabels();
    if (labels.hasLabels()) {
        const QString label = labels.label(page);
        if (!label.isEmpty() && label != QString::number(page))
            return QStringLiteral("Page %1 (%2)").arg(label).arg(page);
    }
    return QStringLiteral("Page %1").arg(page);
}
