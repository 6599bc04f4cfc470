#pragma once

#include "core/PdfEngine.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class DocumentSession;
class WorkerThread;

// The form fields of the session's document. Once a document is open, what
// its form holds and then every page's fields are read on a thread of the
// model's own, through the document's engine handle under its lock; each
// page is announced as it comes. New values go through the same thread
// while the caller's thread keeps handling events; the page's fields are
// read again, its image dropped so that it is drawn with the new
// appearance, and the change counts as an unsaved one. Pages are 1-based.
class FormFields : public QObject
{
    Q_OBJECT

public:
    // One field's value before and after a change, as Undo needs it.
    struct Change
    {
        int page = 0;
        int id = 0;
        PdfFormValue before;
        PdfFormValue after;
    };
    // Where a field is: its page and its widget's number.
    struct Place
    {
        int page = 0;
        int id = 0;
        bool isValid() const { return page > 0 && id > 0; }
        bool operator==(const Place &) const = default;
    };

    explicit FormFields(DocumentSession &session, QObject *parent = nullptr);
    ~FormFields() override;

    // What the form holds; all zero until read, and for documents without one.
    const PdfFormSummary &summary() const { return _summary; }
    bool summaryKnown() const { return _summary_known; }
    // Every page's fields have been read.
    bool allPagesRead() const { return _all_read; }
    // The page's fields in tab order; none until read.
    QList<PdfFormField> pageFields(int page) const { return _pages.value(page); }
    bool pageRead(int page) const { return _pages.contains(page); }
    const PdfFormField *field(const Place &place) const;
    // The field that Tab (or Shift+Tab, `backwards`) goes to from `from`
    // (a page without an id: from the start, or the end, of that page;
    // nothing: of the document), across pages in document order and round
    // again; fields that take nothing (read-only, signatures) are passed
    // over. Invalid when none is read yet.
    Place nextField(const Place &from, bool backwards) const;

    // A field's value as it is now, in the form a change takes.
    static PdfFormValue valueOf(const PdfFormField &field);

    // Gives the field a new value; false with *error set when the engine
    // refused it (read-only fields, damaged trees). A value equal to the
    // present one changes nothing and is true.
    bool setValue(const Place &place, const PdfFormValue &value, QString *error = nullptr);
    // What a reset push button does: the fields it names (or all) go back
    // to their defaults, as one change.
    bool resetForm(const Place &button, QString *error = nullptr);
    // Takes changes back (forward false) or does them again.
    bool applyChanges(const QList<Change> &changes, bool forward, QString *error = nullptr);

Q_SIGNALS:
    void summaryRead();
    // The fields of `page` are known now, or known anew after a change.
    void pageFieldsRead(int page);
    // A change made through setValue or resetForm (not through
    // applyChanges), for the undo history.
    void changed(const QList<FormFields::Change> &changes);

private:
    void on_document_loaded();
    void on_document_closed();
    void startReading();
    void readPage(int page);
    void post(quint64 generation, std::function<void()> job);
    void acceptSummary(quint64 generation, const PdfFormSummary &summary);
    void acceptPage(quint64 generation, int page, const QList<PdfFormField> &fields);
    bool write(const QList<Change> &changes, QString *error);
    // Runs `work` on the model's thread and waits for it, handling events.
    void runAndWait(const std::function<void()> &work);
    QList<int> pagesNamed(const QString &name) const;

    DocumentSession &_session;
    std::unique_ptr<WorkerThread> _worker;
    // Counts documents: answers for one that has gone are dropped.
    quint64 _generation = 0;
    std::shared_ptr<std::atomic<quint64>> _current_generation;
    PdfFormSummary _summary;
    bool _summary_known = false;
    bool _all_read = false;
    bool _replaying = false;
    QHash<int, QList<PdfFormField>> _pages;
};
