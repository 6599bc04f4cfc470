/*
 * Drives text search from a modeless dialog: it turns the field and options into a request for the
 * session's search engine and shows the hit that comes back. find_next, find_prev and step lead to
 * start_search; the engine answers through on_progress and on_finished, and show_hit turns the
 * page, marks the hits and writes the result line. _search_id ties answers to the search in
 * progress, 0 meaning none, so late answers are dropped. Query, options and last hit are also kept
 * in a static record that outlives the dialog.
 */
#include "FindDialog.h"

#include "session/DocumentSession.h"
#include "session/PageDisplay.h"
#include "ui/UiPrompts.h"
#include "view/PageTextOverlay.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QShortcut>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The query and options of the last search, for F3 once the dialog is gone.
struct LastSearch
{
    // An empty query means that nothing has been searched for yet; step then has nothing to
    // repeat.
    QString query;
    TextSearchOptions options;
    int hit_page = 0; // 1-based; 0: none
    // Counts from 0 within the hit page and has no meaning while hit_page is 0.
    int hit_index = -1;
};
LastSearch &lastSearch()
{
    // One record for the whole program, made on first use and shared by every FindDialog,
    // whichever session it belongs to.
    static LastSearch last;
    return last;
}
} // namespace

// The session, its search engine and the overlay are used through plain pointers and not owned, so
// they must outlive the dialog.
FindDialog::FindDialog(DocumentSession &session, PageTextOverlay *overlay, QWidget *parent)
    : QDialog(parent)
    , _search(&session.textSearch())
    , _session(&session)
    , _overlay(overlay)
{
    setWindowTitle(QStringLiteral("Find Text"));
    setMinimumSize(400, 150);
    setModal(false);
    buildUi();
    connect(_search, &TextSearchEngine::searchProgress, this, &FindDialog::on_progress);
    connect(_search, &TextSearchEngine::searchFinished, this, &FindDialog::on_finished);
    connect(overlay, &PageTextOverlay::currentHitShown, this, &FindDialog::keep_clear_of);
    // Hits belong to the document that is going, so they are dropped here and in the shared
    // record. The query stays, so the same text can be looked for in the next document. The label
    // is cleared last because stop_search may have just written "Search cancelled" to it.
    connect(_session, &DocumentSession::documentLeaving, this, [this] {
        stop_search();
        forget_hits();
        lastSearch().hit_page = 0;
        find_result_label->clear();
    });
}

FindDialog::~FindDialog()
{
    // The engine belongs to the session, so it is cancelled only when this dialog has a search
    // running.
    if (_search_id != 0)
        _search->cancel();
}

QString FindDialog::needsEngineText()
{
    return QStringLiteral(
        "Text search needs a PDF engine.\nInstall one with Tools > \"Install PDF Module\".");
}

void FindDialog::buildUi()
{
    auto *layout = new QVBoxLayout(this);

    auto *input_row = new QHBoxLayout;
    input_row->addWidget(new QLabel(QStringLiteral("Find:"), this));
    find_input = new QLineEdit(this);
    find_input->setPlaceholderText(QStringLiteral("Enter text to find..."));
    input_row->addWidget(find_input, 1);
    layout->addLayout(input_row);

    auto *options_row = new QHBoxLayout;
    case_sensitive_check = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    whole_word_check = new QCheckBox(QStringLiteral("Whole Word"), this);
    options_row->addWidget(case_sensitive_check);
    options_row->addWidget(whole_word_check);
    options_row->addStretch();
    layout->addLayout(options_row);

    find_result_label = new QLabel(this);
    find_result_label->setWordWrap(true);
    layout->addWidget(find_result_label);
    progress_bar = new QProgressBar(this);
    progress_bar->setTextVisible(false);
    progress_bar->setMaximumHeight(8);
    progress_bar->hide();
    layout->addWidget(progress_bar);

    auto *buttons_row = new QHBoxLayout;
    find_prev_btn = new QPushButton(QStringLiteral("Find Previous"), this);
    find_next_btn = new QPushButton(QStringLiteral("Find Next"), this);
    find_all_btn = new QPushButton(QStringLiteral("Find All"), this);
    find_all_btn->setToolTip(QStringLiteral("List every hit in the sidebar (Ctrl+Shift+F)"));
    stop_btn = new QPushButton(QStringLiteral("Stop"), this);
    stop_btn->hide();
    close_btn = new QPushButton(QStringLiteral("Close"), this);
    // Enter belongs to the search field alone (Find Next).
    for (QPushButton *button : {find_prev_btn, find_next_btn, find_all_btn, stop_btn, close_btn}) {
        // QDialog clicks its default button on Enter, and buttons in a dialog are candidates by
        // default. Left on, one press in the field could start a search and click a button as
        // well.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    buttons_row->addWidget(find_prev_btn);
    buttons_row->addWidget(find_next_btn);
    buttons_row->addWidget(find_all_btn);
    buttons_row->addWidget(stop_btn);
    buttons_row->addStretch();
    buttons_row->addWidget(close_btn);
    layout->addLayout(buttons_row);

    connect(find_input, &QLineEdit::returnPressed, this, &FindDialog::find_next);
    find_input->installEventFilter(this);
    // The shortcuts work while the dialog is the active window; from elsewhere a search is
    // repeated through step.
    auto *next_key = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next_key, &QShortcut::activated, this, &FindDialog::find_next);
    auto *prev_key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(prev_key, &QShortcut::activated, this, &FindDialog::find_prev);
    connect(find_prev_btn, &QPushButton::clicked, this, &FindDialog::find_prev);
    connect(find_next_btn, &QPushButton::clicked, this, &FindDialog::find_next);
    connect(find_all_btn, &QPushButton::clicked, this, &FindDialog::findAllRequested);
    connect(stop_btn, &QPushButton::clicked, this, &FindDialog::stop_search);
    connect(close_btn, &QPushButton::clicked, this, &FindDialog::reject);
}

bool FindDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The field sends returnPressed for Shift+Enter too: that one goes back.
    if (watched == find_input && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ShiftModifier)) {
            find_prev();
            // Swallows the key. Passed on, it would make the field send returnPressed and start a
            // forward search right after the backward one.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString FindDialog::lastQuery()
{
    return lastSearch().query;
}

// Takes over a query and a hit found elsewhere, as if this dialog had found them, so that the next
// search goes on from there. It neither turns the page nor marks the hit.
void FindDialog::continueFrom(const QString &query, const TextSearchOptions &options, int page, int hit_index)
{
    if (_search_id != 0)
        stop_search();
    // The counts per page hold for one query with one set of options; for the same search they
    // stay useful.
    if (query != _query || !(options == _options))
        _hits_per_page.clear();
    find_input->setText(query);
    case_sensitive_check->setChecked(options.case_sensitive);
    whole_word_check->setChecked(options.whole_word);
    // Must agree with the field and boxes set above: start_search compares them and would
    // otherwise see a new search and forget the hit.
    _query = query;
    _options = options;
    _hit_page = page;
    _hit_index = hit_index;
    lastSearch() = LastSearch{query, options, page, hit_index};
}

// Repeats a search without needing the field filled in: an empty field takes the last query and
// its options. Returns false only when there is no query at all. True does not promise a search,
// since start_search may still stop for want of an engine.
bool FindDialog::step(bool backward)
{
    if (find_input->text().isEmpty()) {
        const LastSearch &last = lastSearch();
        if (last.query.isEmpty())
            return false;
        find_input->setText(last.query);
        case_sensitive_check->setChecked(last.options.case_sensitive);
        whole_word_check->setChecked(last.options.whole_word);
        // Goes on from the hit the last dialog showed.
        _query = last.query;
        _options = last.options;
        _hit_page = last.hit_page;
        _hit_index = last.hit_index;
    }
    start_search(backward);
    return true;
}

void FindDialog::show_result(const QString &text)
{
    find_result_label->setText(text);
    // With the dialog hidden, the message also goes to the session's status, where a line break,
    // as in the wrap notice, becomes a space.
    if (!isVisible())
        _session->showStatus(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void FindDialog::find_next()
{
    start_search(false);
}

void FindDialog::find_prev()
{
    start_search(true);
}

// Checks the input, settles where to start and sends the request. A changed text or option makes
// it a new search: old hits and counts go before the starting point is worked out.
void FindDialog::start_search(bool backward)
{
    const QString text = find_input->text();
    if (text.isEmpty()) {
        show_result(QStringLiteral("Please enter text to find"));
        return;
    }
    if (!_search->hasEngine()) {
        show_result(needsEngineText());
        UiPrompts::information(this, QStringLiteral("Find Feature"), needsEngineText());
        return;
    }
    const TextSearchOptions options{case_sensitive_check->isChecked(),
                                    whole_word_check->isChecked()};
    if (text != _query || !(options == _options)) {
        forget_hits();
        _query = text;
        _options = options;
    }
    // Replaced only when something changed, because the fresh record has no hit; repeating the
    // same search keeps the remembered one.
    if (lastSearch().query != text || !(lastSearch().options == options))
        lastSearch() = LastSearch{text, options};
    TextSearchRequest request;
    request.query = text;
    request.options = options;
    request.backward = backward;
    // From the current hit while its page is still the one shown,
    // otherwise from the page the user is reading.
    const bool from_hit = _hit_page != 0 && _hit_page == _session->currentPage();
    request.from_page = from_hit ? _hit_page : _session->currentPage();
    request.from_hit = from_hit ? _hit_index : -1;

    show_result(backward ? QStringLiteral("Searching backwards: %1").arg(text)
                                        : QStringLiteral("Searching for: %1").arg(text));
    // The new id replaces that of a search still running, whose answers no longer match and are
    // ignored.
    _search_id = _search->find(request);
    set_searching(true);
}

void FindDialog::set_searching(bool searching)
{
    // A range of 0 to 0 makes the bar a busy indicator; the first progress report sets the real
    // range.
    progress_bar->setRange(0, 0);
    progress_bar->setVisible(searching);
    stop_btn->setVisible(searching);
}

void FindDialog::stop_search()
{
    // Without this test, closing an idle dialog would report a cancelled search.
    if (_search_id == 0)
        return;
    _search->cancel();
    // Cleared so that whatever the engine still sends for this search is ignored, which is why the
    // message is written here and not left to on_finished.
    _search_id = 0;
    set_searching(false);
    show_result(QStringLiteral("Search cancelled"));
}

// The Close button, Escape and the window's close box all come through here. The marks go, but the
// current hit is kept, so a later search can go on from it.
void FindDialog::reject()
{
    stop_search();
    _overlay->clearSearchHits();
    QDialog::reject();
}

// Drops the hit, the counts and the marks on the page together. The shared record is left alone;
// callers change it themselves where needed.
void FindDialog::forget_hits()
{
    _hit_page = 0;
    _hit_index = -1;
    _hits_per_page.clear();
    _overlay->clearSearchHits();
}

void FindDialog::on_progress(quint64 id, int done, int total)
{
    if (id != _search_id)
        return;
    progress_bar->setRange(0, total);
    progress_bar->setValue(done);
}

void FindDialog::on_finished(const TextSearchResult &result)
{
    if (result.id != _search_id)
        return;
    _search_id = 0;
    set_searching(false);
    // Counts add up over successive searches for the same text. Inserting replaces the entry of a
    // page read before, so no page is counted twice.
    for (auto page = result.hits_per_page.cbegin(); page != result.hits_per_page.cend(); ++page)
        _hits_per_page.insert(page.key(), page.value());

    switch (result.outcome) {
    case TextSearchResult::Outcome::Found:
        show_hit(result);
        break;
    case TextSearchResult::Outcome::NotFound:
        _hit_page = 0;
        _hit_index = -1;
        _overlay->clearSearchHits();
        show_result(QStringLiteral("No matches found for: %1").arg(result.request.query));
        break;
    // Cancelled and failed searches leave the current hit and its marks in place, so the next try
    // starts from the same spot.
    case TextSearchResult::Outcome::Cancelled:
        show_result(QStringLiteral("Search cancelled"));
        break;
    case TextSearchResult::Outcome::Failed:
        show_result(QStringLiteral("Search failed: %1").arg(result.error));
        break;
    }
}

// Makes the result the current hit, here and in the shared record, then shows it. The page is
// turned before the overlay gets the hits, and the signal goes out while the old page is still the
// current one.
void FindDialog::show_hit(const TextSearchResult &result)
{
    _hit_page = result.page;
    _hit_index = result.hit_index;
    lastSearch().hit_page = _hit_page;
    lastSearch().hit_index = _hit_index;
    if (_session->currentPage() != result.page) {
        Q_EMIT hitPageAboutToShow();
        if (PageDisplay *display = _session->display())
            display->goToPage(result.page);
    }
    _overlay->showSearchHits(result.page, result.layout, result.page_hits, result.hit_index, result.request.query,
                             result.request.options);

    QString text = hit_text(result);
    if (result.wrapped) {
        const QString notice = result.request.backward
                                   ? QStringLiteral("Reached the beginning of the document, continued from the end.")
                                   : QStringLiteral("Reached the end of the document, continued from the beginning.");
        text = notice + QLatin1Char('\n') + text;
    }
    show_result(text);
}

// Gives the hit's number in the whole document from the counts gathered so far. With 3 hits on
// page 1, 5 on page 4 and the second hit of page 4 found, before is 3 and found is 8: "Page 4:
// match 5 of 8".
QString FindDialog::hit_text(const TextSearchResult &result) const
{
    int before = 0;
    int found = 0;
    for (auto page = _hits_per_page.cbegin(); page != _hits_per_page.cend(); ++page) {
        found += page.value();
        if (page.key() < result.page)
            before += page.value();
    }
    const QString where = QStringLiteral("Page %1: match %2 of %3")
                              .arg(result.page)
                              .arg(before + result.hit_index + 1)
                              .arg(found);
    // Compares the number of pages with an entry against the limit. Until it is reached, both
    // numbers can still grow as more pages are read, and the text says so.
    const bool every_page_read = _hits_per_page.size() >= result.page_limit;
    return every_page_read ? where : where + QStringLiteral(" found so far");
}

// A hit under the dialog is a hit the user cannot see: the dialog moves to
// the first corner of the window that leaves it clear.
void FindDialog::keep_clear_of(const QRect &global_hit)
{
    if (!isVisible() || !frameGeometry().intersects(global_hit))
        return;
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    // Everything is in screen coordinates, like the hit, and the dialog's size includes its frame,
    // since move places the frame.
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QSize size = frameGeometry().size();
    const int margin = 40;
    // Tried in this order: top right, top left, bottom right, bottom left. For a 1200 by 800
    // window at the screen's origin and a 400 by 180 dialog, the first is x = 1199 - 400 - 40 =
    // 759, y = 90.
    const QList<QPoint> corners{
        QPoint(area.right() - size.width() - margin, area.top() + 90),
        QPoint(area.left() + margin, area.top() + 90),
        QPoint(area.right() - size.width() - margin, area.bottom() - size.height() - margin),
        QPoint(area.left() + margin, area.bottom() - size.height() - margin),
    };
    // If every corner would cover the hit, the dialog stays where it is.
    for (const QPoint &corner : corners) {
        if (!QRect(corner, size).intersects(global_hit)) {
            move(corner); // a window's position is its frame's
            return;
        }
    }
}
