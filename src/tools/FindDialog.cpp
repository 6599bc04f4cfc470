#include "FindDialog.h"

#include "ui/UiPrompts.h"
#include "view/PageTextOverlay.h"
#include "session/DocumentSession.h"
#include "session/PageDisplay.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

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
    connect(_session, &DocumentSession::documentLeaving, this, [this] {
        stop_search();
        forget_hits();
        find_result_label->clear();
    });
}

FindDialog::~FindDialog()
{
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
    stop_btn = new QPushButton(QStringLiteral("Stop"), this);
    stop_btn->hide();
    close_btn = new QPushButton(QStringLiteral("Close"), this);
    // Enter belongs to the search field alone (Find Next).
    for (QPushButton *button : {find_prev_btn, find_next_btn, stop_btn, close_btn}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    buttons_row->addWidget(find_prev_btn);
    buttons_row->addWidget(find_next_btn);
    buttons_row->addWidget(stop_btn);
    buttons_row->addStretch();
    buttons_row->addWidget(close_btn);
    layout->addLayout(buttons_row);

    connect(find_input, &QLineEdit::returnPressed, this, &FindDialog::find_next);
    connect(find_prev_btn, &QPushButton::clicked, this, &FindDialog::find_prev);
    connect(find_next_btn, &QPushButton::clicked, this, &FindDialog::find_next);
    connect(stop_btn, &QPushButton::clicked, this, &FindDialog::stop_search);
    connect(close_btn, &QPushButton::clicked, this, &FindDialog::reject);
}

void FindDialog::find_next()
{
    start_search(false);
}

void FindDialog::find_prev()
{
    start_search(true);
}

void FindDialog::start_search(bool backward)
{
    const QString text = find_input->text();
    if (text.isEmpty()) {
        find_result_label->setText(QStringLiteral("Please enter text to find"));
        return;
    }
    if (!_search->hasEngine()) {
        find_result_label->setText(needsEngineText());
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
    TextSearchRequest request;
    request.query = text;
    request.options = options;
    request.backward = backward;
    // From the current hit while its page is still the one shown,
    // otherwise from the page the user is reading.
    const bool from_hit = _hit_page != 0 && _hit_page == _session->currentPage();
    request.from_page = from_hit ? _hit_page : _session->currentPage();
    request.from_hit = from_hit ? _hit_index : -1;

    find_result_label->setText(backward ? QStringLiteral("Searching backwards: %1").arg(text)
                                        : QStringLiteral("Searching for: %1").arg(text));
    _search_id = _search->find(request);
    set_searching(true);
}

void FindDialog::set_searching(bool searching)
{
    progress_bar->setRange(0, 0);
    progress_bar->setVisible(searching);
    stop_btn->setVisible(searching);
}

void FindDialog::stop_search()
{
    if (_search_id == 0)
        return;
    _search->cancel();
    _search_id = 0;
    set_searching(false);
    find_result_label->setText(QStringLiteral("Search cancelled"));
}

void FindDialog::reject()
{
    stop_search();
    _overlay->clearSearchHits();
    QDialog::reject();
}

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
        find_result_label->setText(QStringLiteral("No matches found for: %1").arg(result.request.query));
        break;
    case TextSearchResult::Outcome::Cancelled:
        find_result_label->setText(QStringLiteral("Search cancelled"));
        break;
    case TextSearchResult::Outcome::Failed:
        find_result_label->setText(QStringLiteral("Search failed: %1").arg(result.error));
        break;
    }
}

void FindDialog::show_hit(const TextSearchResult &result)
{
    _hit_page = result.page;
    _hit_index = result.hit_index;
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
    find_result_label->setText(text);
}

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
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QSize size = frameGeometry().size();
    const int margin = 40;
    const QList<QPoint> corners{
        QPoint(area.right() - size.width() - margin, area.top() + 90),
        QPoint(area.left() + margin, area.top() + 90),
        QPoint(area.right() - size.width() - margin, area.bottom() - size.height() - margin),
        QPoint(area.left() + margin, area.bottom() - size.height() - margin),
    };
    for (const QPoint &corner : corners) {
        if (!QRect(corner, size).intersects(global_hit)) {
            move(corner); // a window's position is its frame's
            return;
        }
    }
}
