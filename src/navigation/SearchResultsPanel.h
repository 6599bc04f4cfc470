#pragma once

#include "document/TextSearchEngine.h"

#include <QWidget>

class DocumentSession;
class PageTextOverlay;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class SearchResultsModel;

// The sidebar's "Search" tab: every hit of a query in a list that fills as
// the search reads the pages, with the count and Stop. Enter in its field
// searches (a changed query starts a new list) and steps to the next hit,
// Shift+Enter to the previous one; a click (or the arrow keys in the list)
// goes to a hit and marks it. The list follows the hit the find dialog's
// steps land on.
class SearchResultsPanel : public QWidget
{
    Q_OBJECT

public:
    SearchResultsPanel(DocumentSession &session, PageTextOverlay *overlay, QWidget *parent = nullptr);
    ~SearchResultsPanel() override;

    SearchResultsModel *model() const { return _model; }
    bool isSearching() const { return _listing_id != 0; }
    QString query() const { return _query; }

    // The list stops here (a row costs a few bytes: this bounds it).
    static constexpr int MAX_HITS = 1000000;

public Q_SLOTS:
    // Lists the hits of `query` anew.
    void find_all(const QString &query, const TextSearchOptions &options);
    void stop_search();
    void go_to_hit(int row);
    // The next (or previous) hit after the current one; from the page on
    // screen when none is current.
    void step(bool backward);

Q_SIGNALS:
    // The view is about to turn to a hit's page: a jump the history keeps.
    void hitPageAboutToShow();
    // A hit was gone to: steps elsewhere go on from it.
    void hitChosen(const QString &query, const TextSearchOptions &options, int page, int hit_index);

public:
    QLineEdit *find_input = nullptr;
    QCheckBox *case_sensitive_check = nullptr;
    QCheckBox *whole_word_check = nullptr;
    QLabel *count_label = nullptr;
    QProgressBar *progress_bar = nullptr;
    QPushButton *stop_btn = nullptr;
    QListView *results_view = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void on_input_entered(bool backward);
    void on_hits_listed(quint64 id, const QList<TextPageHits> &batch, int pages_done, int pages_total);
    void on_listing_finished(quint64 id, TextSearchResult::Outcome outcome, const QString &error);
    void on_search_finished(const TextSearchResult &result);
    void on_page_text_ready(int page, const std::shared_ptr<const PdfPageText> &layout);
    void setSearching(bool searching);
    void showCount(const QString &suffix = QString());
    void markHit(int page, const std::shared_ptr<const PdfPageText> &layout, int hit_index);
    void takePendingStep();
    // The row a step goes to, from row `from_row` or, when it is -1, from
    // page `from_page`; -1 while the hits it needs are still to come.
    int stepTarget(bool backward, int from_row, int from_page) const;
    void forget();
    void showRow(int row);
    TextSearchOptions chosenOptions() const;

    DocumentSession &_session;
    TextSearchEngine &_search;
    PageTextOverlay *_overlay;
    SearchResultsModel *_model;
    quint64 _listing_id = 0;
    QString _query;
    TextSearchOptions _options;
    // A step asked for before the hits it needs were listed: 1 forward,
    // -1 back, 0 none; from row `_pending_row`, or page `_pending_page`.
    int _pending_step = 0;
    int _pending_row = -1;
    int _pending_page = 0;
    // A hit to mark once its page's text is read.
    int _mark_page = 0;
    int _mark_hit = -1;
    bool _just_clicked = false;
    bool _showing_row = false; // the list moves to a row itself
};
