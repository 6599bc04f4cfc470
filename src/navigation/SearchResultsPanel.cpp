#include "SearchResultsPanel.h"

#include "SearchResultDelegate.h"
#include "SearchResultsModel.h"
#include "session/DocumentSession.h"
#include "session/PageDisplay.h"
#include "view/PageTextOverlay.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

SearchResultsPanel::SearchResultsPanel(DocumentSession &session, PageTextOverlay *overlay, QWidget *parent)
    : QWidget(parent)
    , _session(session)
    , _search(session.textSearch())
    , _overlay(overlay)
    , _model(new SearchResultsModel(session, this))
{
    setObjectName(QStringLiteral("search_results_panel"));
    buildUi();
    connect(&_search, &TextSearchEngine::hitsListed, this, &SearchResultsPanel::on_hits_listed);
    connect(&_search, &TextSearchEngine::listingFinished, this, &SearchResultsPanel::on_listing_finished);
    connect(&_search, &TextSearchEngine::searchFinished, this, &SearchResultsPanel::on_search_finished);
    connect(&_search, &TextSearchEngine::pageTextReady, this, &SearchResultsPanel::on_page_text_ready);
    connect(&session, &DocumentSession::documentLeaving, this, &SearchResultsPanel::forget);
}

SearchResultsPanel::~SearchResultsPanel()
{
    if (_listing_id != 0)
        _search.cancelFindAll();
}

void SearchResultsPanel::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    find_input = new QLineEdit(this);
    find_input->setPlaceholderText(QStringLiteral("Find in document..."));
    find_input->setClearButtonEnabled(true);
    find_input->installEventFilter(this);
    layout->addWidget(find_input);

    auto *options_row = new QHBoxLayout;
    case_sensitive_check = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    whole_word_check = new QCheckBox(QStringLiteral("Whole Word"), this);
    options_row->addWidget(case_sensitive_check);
    options_row->addWidget(whole_word_check);
    options_row->addStretch();
    layout->addLayout(options_row);

    auto *count_row = new QHBoxLayout;
    count_label = new QLabel(this);
    count_label->setWordWrap(true);
    stop_btn = new QPushButton(QStringLiteral("Stop"), this);
    stop_btn->setAutoDefault(false);
    stop_btn->hide();
    count_row->addWidget(count_label, 1);
    count_row->addWidget(stop_btn);
    layout->addLayout(count_row);
    progress_bar = new QProgressBar(this);
    progress_bar->setTextVisible(false);
    progress_bar->setMaximumHeight(6);
    progress_bar->hide();
    layout->addWidget(progress_bar);

    results_view = new QListView(this);
    results_view->setModel(_model);
    results_view->setItemDelegate(new SearchResultDelegate(results_view));
    // Every row the same height: a hundred thousand rows lay out at once.
    results_view->setUniformItemSizes(true);
    results_view->setSelectionMode(QAbstractItemView::SingleSelection);
    results_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(results_view, 1);

    connect(stop_btn, &QPushButton::clicked, this, &SearchResultsPanel::stop_search);
    connect(results_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        // A style that also activates on a single click sends both.
        _just_clicked = true;
        QTimer::singleShot(0, this, [this] { _just_clicked = false; });
        go_to_hit(index.row());
    });
    connect(results_view, &QListView::activated, this, [this](const QModelIndex &index) {
        if (!_just_clicked)
            go_to_hit(index.row());
    });
    // Arrow keys in the list go from hit to hit.
    connect(results_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!_showing_row && current.isValid() && results_view->hasFocus()
                    && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
                    go_to_hit(current.row());
            });
}

bool SearchResultsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == find_input && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            on_input_entered(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape && isSearching()) {
            stop_search();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TextSearchOptions SearchResultsPanel::chosenOptions() const
{
    return TextSearchOptions{case_sensitive_check->isChecked(), whole_word_check->isChecked()};
}

// Enter searches when the query or its options changed since the list was
// made (and the step waits for the hits it needs); otherwise it steps.
void SearchResultsPanel::on_input_entered(bool backward)
{
    const QString text = find_input->text();
    if (text.isEmpty()) {
        count_label->setText(QStringLiteral("Please enter text to find"));
        return;
    }
    const bool same_list = text == _query && chosenOptions() == _options && _model->hitCount() + _listing_id > 0;
    if (!same_list)
        find_all(text, chosenOptions());
    step(backward);
}

void SearchResultsPanel::find_all(const QString &query, const TextSearchOptions &options)
{
    if (find_input->text() != query)
        find_input->setText(query);
    case_sensitive_check->setChecked(options.case_sensitive);
    whole_word_check->setChecked(options.whole_word);
    _pending_step = 0;
    _mark_page = 0;
    _model->clear();
    _query = query;
    _options = options;
    if (query.isEmpty()) {
        stop_search();
        count_label->clear();
        return;
    }
    if (!_search.hasEngine()) {
        count_label->setText(QStringLiteral(
            "Text search needs a PDF engine.\nInstall one with Tools > \"Install PDF Module\"."));
        return;
    }
    _listing_id = _search.findAll(query, options);
    count_label->setText(QStringLiteral("Searching for: %1").arg(query));
    progress_bar->setRange(0, 0);
    setSearching(true);
}

void SearchResultsPanel::stop_search()
{
    if (_listing_id == 0)
        return;
    _search.cancelFindAll();
    _listing_id = 0;
    _pending_step = 0;
    setSearching(false);
    showCount(QStringLiteral(" (stopped)"));
}

void SearchResultsPanel::setSearching(bool searching)
{
    progress_bar->setVisible(searching);
    stop_btn->setVisible(searching);
}

void SearchResultsPanel::showCount(const QString &suffix)
{
    const int count = _model->hitCount();
    const QString hits = count == 1 ? QStringLiteral("1 hit") : QStringLiteral("%1 hits").arg(count);
    count_label->setText(hits + suffix);
}

void SearchResultsPanel::on_hits_listed(quint64 id, const QList<TextPageHits> &batch, int pages_done,
                                        int pages_total)
{
    if (id != _listing_id)
        return;
    QList<TextPageHits> kept = batch;
    qsizetype room = MAX_HITS - _model->hitCount();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i].hits.size() >= room) {
            kept[i].hits.resize(room);
            kept.resize(i + 1);
            room = -1;
            break;
        }
        room -= kept[i].hits.size();
    }
    _model->append(kept);
    if (room < 0) {
        _search.cancelFindAll();
        _listing_id = 0;
        setSearching(false);
        count_label->setText(QStringLiteral("More than %L1 hits; the first %L1 are listed").arg(MAX_HITS));
        takePendingStep();
        _pending_step = 0;
        return;
    }
    progress_bar->setRange(0, std::max(1, pages_total));
    progress_bar->setValue(std::min(pages_done, pages_total));
    if (_model->hitCount() > 0)
        showCount();
    takePendingStep();
}

void SearchResultsPanel::on_listing_finished(quint64 id, TextSearchResult::Outcome outcome, const QString &error)
{
    if (id != _listing_id)
        return;
    _listing_id = 0;
    setSearching(false);
    switch (outcome) {
    case TextSearchResult::Outcome::Failed:
        count_label->setText(QStringLiteral("Search failed: %1").arg(error));
        break;
    case TextSearchResult::Outcome::NotFound:
        count_label->setText(QStringLiteral("No matches found for: %1").arg(_query));
        break;
    default:
        showCount();
        break;
    }
    takePendingStep();
    _pending_step = 0;
}

int SearchResultsPanel::stepTarget(bool backward, int from_row, int from_page) const
{
    const int count = _model->hitCount();
    if (from_row >= 0) {
        if (!backward)
            return from_row + 1 < count ? from_row + 1 : (isSearching() ? -1 : 0);
        return from_row > 0 ? from_row - 1 : count - 1;
    }
    // From a page: its first hit forward, or the last hit before its end backward.
    int first_after = -1;
    for (int row = 0; row < count; ++row) {
        if (backward ? _model->pageOf(row) > from_page : _model->pageOf(row) >= from_page) {
            first_after = row;
            break;
        }
    }
    if (!backward) {
        if (first_after >= 0)
            return first_after;
        return isSearching() || count == 0 ? -1 : 0;
    }
    // Rows come in page order: until the listing is past the page, more may
    // come before its end.
    if (first_after > 0)
        return first_after - 1;
    return isSearching() ? -1 : count - 1;
}

void SearchResultsPanel::step(bool backward)
{
    const QModelIndex current = results_view->currentIndex();
    const int from_row = current.isValid() ? current.row() : -1;
    const int target = stepTarget(backward, from_row, _session.currentPage());
    if (target >= 0) {
        go_to_hit(target);
        return;
    }
    if (!isSearching())
        return;
    _pending_step = backward ? -1 : 1;
    _pending_row = from_row;
    _pending_page = _session.currentPage();
}

void SearchResultsPanel::takePendingStep()
{
    if (_pending_step == 0 || _model->hitCount() == 0)
        return;
    const int target = stepTarget(_pending_step < 0, _pending_row, _pending_page);
    if (target < 0)
        return;
    _pending_step = 0;
    go_to_hit(target);
}

void SearchResultsPanel::go_to_hit(int row)
{
    const int page = _model->pageOf(row);
    if (page <= 0)
        return;
    const int hit_index = _model->hitIndexOf(row);
    showRow(row);
    if (_session.currentPage() != page) {
        Q_EMIT hitPageAboutToShow();
        if (PageDisplay *display = _session.display())
            display->goToPage(page);
    }
    if (std::shared_ptr<const PdfPageText> layout = _search.cachedPageText(page)) {
        markHit(page, layout, hit_index);
    } else {
        _mark_page = page;
        _mark_hit = hit_index;
        _search.requestPageText(page);
    }
    Q_EMIT hitChosen(_query, _options, page, hit_index);
}

void SearchResultsPanel::markHit(int page, const std::shared_ptr<const PdfPageText> &layout, int hit_index)
{
    _mark_page = 0;
    if (_overlay)
        _overlay->showSearchHits(page, layout, _model->hitsOn(page), hit_index, _query, _options);
}

void SearchResultsPanel::on_page_text_ready(int page, const std::shared_ptr<const PdfPageText> &layout)
{
    if (page != _mark_page || !layout)
        return;
    markHit(page, layout, _mark_hit);
}

// A step of the find dialog for the same query: the list shows where it is.
void SearchResultsPanel::on_search_finished(const TextSearchResult &result)
{
    if (result.outcome != TextSearchResult::Outcome::Found || result.request.query != _query
        || !(result.request.options == _options))
        return;
    const int row = _model->rowOf(result.page, result.hit_index);
    if (row >= 0)
        showRow(row);
}

void SearchResultsPanel::showRow(int row)
{
    const QModelIndex index = _model->index(row);
    _showing_row = true;
    results_view->setCurrentIndex(index);
    _showing_row = false;
    results_view->scrollTo(index);
}

void SearchResultsPanel::forget()
{
    stop_search();
    _model->clear();
    _query.clear();
    _mark_page = 0;
    count_label->clear();
}
