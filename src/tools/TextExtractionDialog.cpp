/*
 * Lets the user choose pages, extracts their text in a background task and shows or saves the
 * result. The extract slot copies the choices into a request, runs a local TextExtractor through
 * BackgroundTask and then reports cancellation, failure or the text. _extractor points to that
 * local object only while the run lasts, which makes it both the running flag and the handle for
 * cancelling. Closing the dialog takes the same cancel path as the button.
 */
#include "TextExtractionDialog.h"
#include "OpenDocumentCheck.h"

#include "BackgroundTask.h"
#include "OutputFileNames.h"
#include "TextExtractor.h"
#include "core/Facilities.h"
#include "session/DocumentSession.h"
#include "ui/UiPrompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

TextExtractionDialog::TextExtractionDialog(DocumentSession &session, QWidget *parent)
    : QDialog(parent)
    , _session(session)
{
    buildUi();
    // Closing the dialog also stops an extraction in progress.
    connect(this, &QDialog::finished, this, &TextExtractionDialog::cancel_extraction);
}

TextExtractionDialog::~TextExtractionDialog() = default;

// Checks for an open document first and then for an engine, so the user is told the nearer cause.
// Either engine is enough, as extract picks whichever is there.
void TextExtractionDialog::run_for(DocumentSession &session, QWidget *parent)
{
    if (!require_open_document(session, parent))
        return;
    if (!FULL_ENGINE_AVAILABLE() && !BASIC_ENGINE_AVAILABLE()) {
        UiPrompts::warning(parent, QStringLiteral("Feature Unavailable"),
                           QStringLiteral("PDF text extraction requires PDF engine support.\n"
                                          "Please install PDF module from Tools menu."));
        return;
    }
    TextExtractionDialog dialog(session, parent);
    UiPrompts::exec(&dialog);
}

void TextExtractionDialog::buildUi()
{
    setWindowTitle(QStringLiteral("Extract PDF Text"));
    setMinimumSize(600, 500);
    auto *layout = new QVBoxLayout(this);

    auto *options = new QWidget(this);
    auto *options_layout = new QHBoxLayout(options);
    options_layout->addWidget(new QLabel(QStringLiteral("Extract Pages:"), options));
    // Must exist before build_range_row is called, which connects to its signal. The item texts
    // are compared word for word in TextExtractor::choice_from_text, so a change here needs the
    // same change there.
    page_choice = new QComboBox(options);
    page_choice->addItems({QStringLiteral("Current Page"), QStringLiteral("All Pages"), QStringLiteral("Page Range")});
    options_layout->addWidget(page_choice);
    range_row = build_range_row(options);
    options_layout->addWidget(range_row);
    options_layout->addStretch();
    layout->addWidget(options);

    text_area = new QTextEdit(this);
    text_area->setReadOnly(true);
    text_area->setAcceptRichText(false);
    layout->addWidget(text_area, 1);

    auto *progress_row = new QHBoxLayout;
    progress_bar = new QProgressBar(this);
    // Matches the percentages that TextExtractor reports.
    progress_bar->setRange(0, 100);
    progress_bar->setVisible(false);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button->setVisible(false);
    progress_row->addWidget(progress_bar, 1);
    progress_row->addWidget(cancel_button);
    layout->addLayout(progress_row);

    button_box = new QDialogButtonBox(this);
    extract_button = button_box->addButton(QStringLiteral("Extract Text"), QDialogButtonBox::ActionRole);
    close_button = button_box->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    save_button = button_box->addButton(QStringLiteral("Save Text"), QDialogButtonBox::ActionRole);
    layout->addWidget(button_box);

    connect(extract_button, &QPushButton::clicked, this, &TextExtractionDialog::extract);
    connect(save_button, &QPushButton::clicked, this, &TextExtractionDialog::save_text);
    connect(cancel_button, &QPushButton::clicked, this, &TextExtractionDialog::cancel_extraction);
    // Close has the reject role, so it ends in QDialog::finished and thereby cancels a running
    // extraction.
    connect(button_box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QWidget *TextExtractionDialog::build_range_row(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // With a count of 0 the spin boxes would get the range 1 to 0; this keeps at least page 1.
    const int pages = qMax(1, _session.pageCount());
    first_page_box = new QSpinBox(row);
    first_page_box->setRange(1, pages);
    first_page_box->setValue(1);
    last_page_box = new QSpinBox(row);
    last_page_box->setRange(1, pages);
    last_page_box->setValue(pages);
    layout->addWidget(new QLabel(QStringLiteral("From page:"), row));
    layout->addWidget(first_page_box);
    layout->addWidget(new QLabel(QStringLiteral("to"), row));
    layout->addWidget(last_page_box);
    // The range never runs backwards.
    connect(first_page_box, &QSpinBox::valueChanged, last_page_box, [this](int first) {
        // With 4 as the last page, choosing 7 as the first moves the last to 7. That fires the
        // other handler, which finds 7 > 7 false, so the two do not keep triggering each other.
        if (last_page_box->value() < first)
            last_page_box->setValue(first);
    });
    connect(last_page_box, &QSpinBox::valueChanged, first_page_box, [this](int last) {
        if (first_page_box->value() > last)
            first_page_box->setValue(last);
    });
    // The first entry was selected before the connection below exists, so no signal hides the row
    // at the start.
    row->setVisible(false);
    connect(page_choice, &QComboBox::currentTextChanged, row, [this, row](const QString &choice) {
        row->setVisible(TextExtractor::choice_from_text(choice) == TextExtractor::Choice::PageRange);
    });
    return row;
}

// Save is disabled as well, so the text of an earlier run cannot be saved while a new one is under
// way.
void TextExtractionDialog::set_running(bool running)
{
    extract_button->setEnabled(!running);
    range_row->setEnabled(!running);
    save_button->setEnabled(!running);
    progress_bar->setVisible(running);
    cancel_button->setVisible(running);
}

// Only sets a flag that the extractor reads between pages. The run ends a little later, and
// extract does the tidying up.
void TextExtractionDialog::cancel_extraction()
{
    if (_extractor)
        _extractor->cancel();
}

void TextExtractionDialog::extract()
{
    // A second call during a run would overwrite _extractor, and Cancel would then reach the wrong
    // run.
    if (_extractor)
        return;
    set_running(true);
    progress_bar->setValue(0);

    // Filled on the GUI thread, so the background task works from copied values and does not read
    // widgets.
    TextExtractor::Request request;
    request.source = _session.source();
    request.choice = TextExtractor::choice_from_text(page_choice->currentText());
    request.current_page = _session.currentPage();
    request.total_pages = _session.pageCount();
    request.first_page = first_page_box->value();
    request.last_page = last_page_box->value();
    request.full_engine = FULL_ENGINE_AVAILABLE();
    // The full engine is preferred; the basic one serves only when the full one is unavailable.
    request.engine = request.full_engine ? facilities().full_engine : facilities().basic_engine;

    TextExtractor extractor;
    // Set before the task starts, so that Cancel can reach this run from its beginning.
    _extractor = &extractor;
    connect(&extractor, &TextExtractor::progressChanged, progress_bar, &QProgressBar::setValue);
    QString text;
    QString error;
    bool extracted = false;
    // The lambda refers to locals of this method, and the results are read right after it, so run
    // must not return before the task has ended.
    BackgroundTask::run([&] { extracted = extractor.extract(request, &text, &error); });
    // Progress values still queued reach the bar before it is hidden.
    QCoreApplication::sendPostedEvents(progress_bar, QEvent::MetaCall);
    // Cleared before the message boxes below, so closing the dialog from then on does not touch
    // the extractor, which is about to go out of scope.
    _extractor = nullptr;

    // Tested first, because a cancelled run also returns false, but without an error to show. A
    // cancel that comes after the last page still discards the text.
    if (extractor.wasCancelled()) {
        _session.showStatus(QStringLiteral("Text extraction cancelled"));
    } else if (!extracted) {
        UiPrompts::critical(this, QStringLiteral("Extraction Failed"),
                            QStringLiteral("Error extracting text:\n%1").arg(error));
    } else {
        text_area->setPlainText(text);
        _session.showStatus(text.trimmed().isEmpty() ? QStringLiteral("No text content extracted")
                                                     : QStringLiteral("Text extraction complete"));
    }
    set_running(false);
}

void TextExtractionDialog::save_text()
{
    const QString path = UiPrompts::getSaveFileName(this, QStringLiteral("Save Text"),
                                                    OutputFileNames::extracted_text(_session.filePath()),
                                                    QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
    // An empty path means that the user closed the file dialog without choosing.
    if (path.isEmpty())
        return;
    // QFile buffers its output, so a full disk may show only at the flush; that is why the flush
    // is checked too before success is reported.
    QFile file(path);
    // Text mode writes the platform's line ends; UTF-8 without a byte-order mark.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        || file.write(text_area->toPlainText().toUtf8()) < 0 || !file.flush()) {
        UiPrompts::critical(this, QStringLiteral("Save Failed"),
                            QStringLiteral("Error saving text:\n%1").arg(file.errorString()));
        return;
    }
    file.close();
    _session.showStatus(QStringLiteral("Text saved to: %1").arg(QFileInfo(path).fileName()));
}
