#pragma once

#include "document/TextSearchEngine.h"

#include <QDialog>
#include <QHash>

class DocumentSession;
class PageTextOverlay;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The "Find Text" dialog. It stays open beside the window while the user
// reads on: Find Next / Find Previous search from the current hit (or from
// the current page) through the whole document on the search pool, going
// round at the end with a notice, and the view shows the hit's page with
// every hit highlighted. Enter is Find Next, Shift+Enter Find Previous, F3
// and Shift+F3 the same; Escape closes and stops. Hidden, it still steps
// through the hits of the last query (F3 in the window), telling the result
// in the status bar.
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    // Searches the session's document and shows hits in its page view,
    // highlighted by `overlay`.
    FindDialog(DocumentSession &session, PageTextOverlay *overlay, QWidget *parent = nullptr);
    ~FindDialog() override;

    static QString needsEngineText();

    bool isSearching() const { return _search_id != 0; }

    // The next or previous hit of the query in the field, else of the last
    // query of this run; false (nothing done) when there is none.
    bool step(bool backward);
    // What was last searched for in any find dialog of this run.
    static QString lastQuery();
    // Hit `hit_index` of `page` of `query` was gone to elsewhere (the list
    // of every hit): the next step goes on from it.
    void continueFrom(const QString &query, const TextSearchOptions &options, int page, int hit_index);

public Q_SLOTS:
    void find_next();
    void find_prev();
    void stop_search();
    void reject() override;

Q_SIGNALS:
    // The view is about to turn to a hit's page: a jump the history keeps.
    void hitPageAboutToShow();
    // "Find All": every hit of the query in the field, listed.
    void findAllRequested();

public:
    QLineEdit *find_input = nullptr;
    QCheckBox *case_sensitive_check = nullptr;
    QCheckBox *whole_word_check = nullptr;
    QLabel *find_result_label = nullptr;
    QProgressBar *progress_bar = nullptr;
    QPushButton *find_prev_btn = nullptr;
    QPushButton *find_next_btn = nullptr;
    QPushButton *find_all_btn = nullptr;
    QPushButton *stop_btn = nullptr;
    QPushButton *close_btn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void show_result(const QString &text);
    void start_search(bool backward);
    void set_searching(bool searching);
    void forget_hits();
    void on_progress(quint64 id, int done, int total);
    void on_finished(const TextSearchResult &result);
    void show_hit(const TextSearchResult &result);
    void keep_clear_of(const QRect &global_hit);
    QString hit_text(const TextSearchResult &result) const;

    TextSearchEngine *_search;
    DocumentSession *_session;
    PageTextOverlay *_overlay;
    quint64 _search_id = 0;

    // What the hits below were found for; another query starts afresh.
    QString _query;
    TextSearchOptions _options;
    int _hit_page = 0; // 1-based; 0: no current hit
    int _hit_index = -1;
    QHash<int, int> _hits_per_page; // pages read so far for this query
};
