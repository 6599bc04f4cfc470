#pragma once

#include <QDialog>

class DocumentSession;
class QComboBox;
class QDialogButtonBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTextEdit;
class TextExtractor;

// "Extract PDF Text": extracts the current page or all pages into a
// read-only text area, off the GUI thread with progress and a way to
// cancel, and saves the text as UTF-8.
class TextExtractionDialog : public QDialog
{
    Q_OBJECT

public:
    TextExtractionDialog(DocumentSession &session, QWidget *parent);
    ~TextExtractionDialog() override;

    // Opens the dialog for the session's document over `parent`, or says
    // why not.
    static void run_for(DocumentSession &session, QWidget *parent);

    bool is_extracting() const { return _extractor != nullptr; }

public Q_SLOTS:
    // "Extract Text": returns once the extraction has ended.
    void extract();
    void save_text();
    // Stops a running extraction; its text is thrown away.
    void cancel_extraction();

public:
    QComboBox *page_choice = nullptr;
    // Shown with "Page Range": first and last page, the whole document at first.
    QWidget *range_row = nullptr;
    QSpinBox *first_page_box = nullptr;
    QSpinBox *last_page_box = nullptr;
    QTextEdit *text_area = nullptr;
    QProgressBar *progress_bar = nullptr;
    QPushButton *cancel_button = nullptr;
    QDialogButtonBox *button_box = nullptr;
    QPushButton *extract_button = nullptr;
    QPushButton *close_button = nullptr;
    QPushButton *save_button = nullptr;

private:
    void buildUi();
    QWidget *build_range_row(QWidget *parent);
    void set_running(bool running);

    DocumentSession &_session;
    TextExtractor *_extractor = nullptr;
};
