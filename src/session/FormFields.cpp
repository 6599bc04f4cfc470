/*
 * Reads a document's form on a worker thread, keeps each page's fields in _pages, and writes new
 * values back through the same thread. Loading asks for the summary first; its answer starts page
 * 1, and each page's answer asks for the next until the last. Reading jobs take the document's
 * engine lock and hand their results back as queued calls, so _pages is touched on the object's
 * own thread alone. _generation counts up on load and on close, which lets late answers be
 * dropped. setValue, resetForm and applyChanges meet in write(), which waits for the worker.
 */
#include "FormFields.h"

#include "DocumentSession.h"

#include "core/Logger.h"
#include "core/WorkerThread.h"
#include "document/PDFDocument.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSet>

namespace {

// A writable push button passes this test too, so resetForm leaves buttons out with a check of its
// own.
bool takesValue(const PdfFormField &field)
{
    return !field.read_only && field.id > 0 && field.kind != PdfFieldKind::Signature
           && field.kind != PdfFieldKind::Unknown;
}

bool isToggle(PdfFieldKind kind)
{
    return kind == PdfFieldKind::CheckBox || kind == PdfFieldKind::RadioButton;
}

// Compares just the part of a value that the field's kind uses, so a difference in the other parts
// does not lead to a write.
bool sameValue(const PdfFormField &field, const PdfFormValue &a, const PdfFormValue &b)
{
    switch (field.kind) {
    case PdfFieldKind::CheckBox:
    case PdfFieldKind::RadioButton:
        return a.checked == b.checked;
    case PdfFieldKind::ListBox:
        return a.selected == b.selected;
    case PdfFieldKind::ComboBox:
        // The text counts only when nothing is selected: two typed entries "a" and "b" differ,
        // while with equal selections the texts are ignored.
        return a.selected == b.selected && (b.selected.isEmpty() ? a.text == b.text : true);
    default:
        return a.text == b.text;
    }
}

// What a reset gives the field: its /DV, or nothing.
PdfFormValue defaultOf(const PdfFormField &field)
{
    PdfFormValue value;
    value.text = field.default_value.value(0);
    // Without the check for an empty on_state, a field with neither on_state nor default would
    // compare empty with empty and come out checked.
    value.checked = !field.on_state.isEmpty() && value.text == field.on_state;
    value.selected = field.default_value;
    return value;
}

// An empty list means every field, whatever action_excludes says. Otherwise the list names the
// fields to reset, or with action_excludes those to spare. "address" covers "address.city" but not
// "addressee", because the dot is part of the prefix.
bool isResetBy(const PdfFormField &button, const PdfFormField &field)
{
    if (button.action_fields.isEmpty())
        return true;
    // A name in the list covers the fields below it too.
    bool named = false;
    for (const QString &name : button.action_fields)
        named = named || field.name == name || field.name.startsWith(name + QLatin1Char('.'));
    return named != button.action_excludes;
}

} // namespace

FormFields::FormFields(DocumentSession &session, QObject *parent)
    : QObject(parent)
    , _session(session)
    , _current_generation(std::make_shared<std::atomic<quint64>>(0))
{
    connect(&session.document(), &PDFDocument::documentLoaded, this, &FormFields::on_document_loaded);
    connect(&session.document(), &PDFDocument::documentClosed, this, &FormFields::on_document_closed);
    // A document opened before the connections were made sends no further documentLoaded, so its
    // reading starts here.
    if (session.document().isLoaded())
        on_document_loaded();
}

// A walk in progress stops at its next page; the thread waits for it.
FormFields::~FormFields()
{
    // Reading jobs carry a generation of at least 1, since on_document_loaded counts up before it
    // posts; 0 therefore matches none still queued. The worker goes next, while the members a
    // running job reaches through `this` still exist.
    _current_generation->store(0);
    _worker.reset();
}

void FormFields::on_document_loaded()
{
    // Clears the old state and takes a new generation even when no close was signalled before this
    // load.
    on_document_closed();
    startReading();
}

void FormFields::on_document_closed()
{
    // The atomic copy is what the worker compares before a job begins; _generation is what the
    // accept methods compare when an answer arrives. A first load makes both 1, its close 2, the
    // next load 3.
    _current_generation->store(++_generation);
    _summary = PdfFormSummary{};
    _summary_known = false;
    _all_read = false;
    _pages.clear();
}

void FormFields::startReading()
{
    PDFDocument *document = &_session.document();
    if (!document->isLoaded())
        return;
    const quint64 generation = _generation;
    post(generation, [this, document, generation] {
        PdfFormSummary summary;
        QString error;
        {
            QMutexLocker locker(&document->engineLock());
            PdfEngineDocument *engine = document->engineDocument();
            if (!engine)
                return;
            // A failed read is logged and its summary still passed on, so summaryRead is emitted
            // in that case too.
            if (!engine->formSummary(&summary, &error))
                Logger::warning(QStringLiteral("Form not read: %1").arg(error));
        }
        QMetaObject::invokeMethod(this, [this, generation, summary] { acceptSummary(generation, summary); },
                                  Qt::QueuedConnection);
    });
}

// One page at a time, each posted once the one before is in: a change
// waits for one page, not for the whole walk.
void FormFields::readPage(int page)
{
    PDFDocument *document = &_session.document();
    const quint64 generation = _generation;
    // The engine counts pages from zero, so page 1 here is page 0 there.
    post(generation, [this, document, generation, page] {
        QList<PdfFormField> fields;
        {
            QMutexLocker locker(&document->engineLock());
            PdfEngineDocument *engine = document->engineDocument();
            if (!engine)
                return;
            // A page that fails to load has none to fill.
            if (!engine->pageFormFields(page - 1, &fields, nullptr))
                fields.clear();
        }
        // An empty list is sent as well: acceptPage has to run for the walk to reach the next
        // page.
        QMetaObject::invokeMethod(this, [this, generation, page, fields] { acceptPage(generation, page, fields); },
                                  Qt::QueuedConnection);
    });
}

// Jobs of a document that has gone since end before they begin.
void FormFields::post(quint64 generation, std::function<void()> job)
{
    if (!_worker)
        _worker = std::make_unique<WorkerThread>();
    // The job holds its own reference to the counter and checks it when its turn comes, not when
    // it is posted.
    const auto current = _current_generation;
    _worker->post([current, generation, job = std::move(job)] {
        if (current->load() == generation)
            job();
    });
}

void FormFields::acceptSummary(quint64 generation, const PdfFormSummary &summary)
{
    if (generation != _generation)
        return;
    _summary = summary;
    _summary_known = true;
    // A form without fields needs no walk: all is read at once, though pageRead stays false for
    // its pages. The state is set before the signal, so listeners find it complete.
    _all_read = summary.field_count == 0;
    Q_EMIT summaryRead();
    if (!_all_read)
        readPage(1);
}

void FormFields::acceptPage(quint64 generation, int page, const QList<PdfFormField> &fields)
{
    if (generation != _generation)
        return;
    if (!_pages.contains(page)) // a change may have read it again since
        _pages.insert(page, fields);
    if (page < _session.pageCount())
        readPage(page + 1);
    else
        _all_read = true;
    // A page without fields is stored, and so counts as read, but is not announced.
    if (!fields.isEmpty())
        Q_EMIT pageFieldsRead(page);
}

// The pointer leads into _pages and may not outlive the next change to it. setValue and resetForm
// copy what they need into Change before write() replaces the lists.
const PdfFormField *FormFields::field(const Place &place) const
{
    const auto found = _pages.constFind(place.page);
    if (found == _pages.constEnd())
        return nullptr;
    for (const PdfFormField &each : *found) {
        if (each.id == place.id)
            return &each;
    }
    return nullptr;
}

FormFields::Place FormFields::nextField(const Place &from, bool backwards) const
{
    const int page_count = _session.pageCount();
    if (page_count < 1)
        return {};
    const bool on_page = from.page > 0 && from.page <= page_count;
    int page = on_page ? from.page : (backwards ? page_count : 1);
    // With a page but no id there is nothing to skip, and the first suitable field of that page is
    // the answer.
    bool passed = !from.isValid();
    // One turn more than there are pages, to come back to the starting page. From the last field
    // of page 2 of 3 the search goes 2, 3, 1, 2, and that last turn can find the fields before it,
    // or the field itself.
    for (int turns = 0; turns <= page_count; ++turns) {
        const QList<PdfFormField> fields = _pages.value(page);
        for (qsizetype n = 0; n < fields.size(); ++n) {
            const PdfFormField &each = fields[backwards ? fields.size() - 1 - n : n];
            if (!passed) {
                passed = page == from.page && each.id == from.id;
                continue;
            }
            if (takesValue(each) || each.kind == PdfFieldKind::PushButton)
                return {page, each.id};
        }
        // An id not found on its page stops holding the search back from the next page on.
        passed = true;
        page = backwards ? (page > 1 ? page - 1 : page_count) : (page < page_count ? page + 1 : 1);
    }
    return {};
}

PdfFormValue FormFields::valueOf(const PdfFormField &field)
{
    PdfFormValue value;
    value.text = field.value;
    value.checked = field.isChecked();
    value.selected = field.selected;
    return value;
}

// Knows only the pages read so far and lists each once, in no particular order, as _pages is a
// hash.
QList<int> FormFields::pagesNamed(const QString &name) const
{
    QList<int> pages;
    for (auto it = _pages.constBegin(); it != _pages.constEnd(); ++it) {
        for (const PdfFormField &each : it.value()) {
            if (each.name == name) {
                pages << it.key();
                break;
            }
        }
    }
    return pages;
}

bool FormFields::setValue(const Place &place, const PdfFormValue &value, QString *error)
{
    const PdfFormField *target = field(place);
    if (!target) {
        if (error)
            *error = QStringLiteral("No such field");
        return false;
    }
    if (sameValue(*target, valueOf(*target), value))
        return true;
    return write({Change{place.page, place.id, valueOf(*target), value}}, error);
}

bool FormFields::resetForm(const Place &button, QString *error)
{
    const PdfFormField *pressed = field(button);
    if (!pressed || pressed->action != PdfButtonAction::ResetForm) {
        if (error)
            *error = QStringLiteral("The button does not reset the form");
        return false;
    }
    // Radio buttons that go off first, so that none turns another off after it went on.
    QList<Change> changes;
    QList<Change> turning_on;
    for (auto it = _pages.constBegin(); it != _pages.constEnd(); ++it) {
        for (const PdfFormField &each : it.value()) {
            if (!takesValue(each) || each.kind == PdfFieldKind::PushButton || !isResetBy(*pressed, each))
                continue;
            const PdfFormValue target = defaultOf(each);
            if (sameValue(each, valueOf(each), target))
                continue;
            (isToggle(each.kind) && target.checked ? turning_on : changes)
                << Change{it.key(), each.id, valueOf(each), target};
        }
    }
    // With A on and B the default of one group, this gives A off, then B on.
    changes += turning_on;
    if (changes.isEmpty())
        return true;
    return write(changes, error);
}

bool FormFields::applyChanges(const QList<Change> &changes, bool forward, QString *error)
{
    QList<Change> ordered = changes;
    // Undo swaps before and after and also runs backwards: A off, B on becomes B off, A on, so the
    // button going off again comes first.
    if (!forward)
        std::reverse(ordered.begin(), ordered.end());
    QList<Change> as_given;
    for (const Change &change : ordered)
        as_given << (forward ? change : Change{change.page, change.id, change.after, change.before});
    _replaying = true; // no new undo step for an undo
    const bool done = write(as_given, error);
    _replaying = false;
    return done;
}

// Writes every change (its `after`), reads the changed pages again and
// reports, as one step, what changed: also the other radio buttons of a
// group and the other widgets of a name.
bool FormFields::write(const QList<Change> &changes, QString *error)
{
    struct Job
    {
        Change change;
        QList<int> sharing; // zero-based
    };
    // The pages sharing a name are looked up here, so that the worker need not read _pages. They
    // include the field's own page: page 3 is 2 in `sharing` and 3 again in `touched`.
    QList<Job> jobs;
    QSet<int> touched;
    for (const Change &change : changes) {
        const PdfFormField *target = field({change.page, change.id});
        QList<int> sharing;
        if (target) {
            for (int page : pagesNamed(target->name))
                sharing << page - 1;
        }
        jobs << Job{change, sharing};
        touched.insert(change.page);
        for (int page : sharing)
            touched.insert(page + 1);
    }
    // Copied before the wait, because events handled during it can alter _pages.
    QHash<int, QList<PdfFormField>> before;
    for (int page : touched)
        before.insert(page, _pages.value(page));

    PDFDocument *document = &_session.document();
    bool done = true;
    QString failure;
    QSet<int> changed_pages;
    QHash<int, QList<PdfFormField>> reread;
    // Capturing locals by reference is sound only because runAndWait does not return before the
    // work has ended.
    runAndWait([&] {
        QMutexLocker locker(&document->engineLock());
        PdfEngineDocument *engine = document->engineDocument();
        if (!engine) {
            done = false;
            failure = QStringLiteral("No document is open");
            return;
        }
        for (const Job &job : jobs) {
            QList<int> pages;
            if (!engine->setFormFieldValue(job.change.page - 1, job.change.id, job.change.after, job.sharing, &pages,
                                           &failure)) {
                // Changes made before the refused one stay in the document. Their pages are still
                // read again below and reported, although the result is false.
                done = false;
                break;
            }
            for (int page : pages)
                changed_pages.insert(page + 1);
        }
        for (int page : changed_pages) {
            QList<PdfFormField> fields;
            if (engine->pageFormFields(page - 1, &fields, nullptr))
                reread.insert(page, fields);
        }
    });
    if (!done && error)
        *error = failure;

    QList<Change> made;
    for (auto it = reread.constBegin(); it != reread.constEnd(); ++it) {
        // The engine may report pages outside `touched`; for those the stored list serves as the
        // old state. A page not read before has no old fields, so it adds nothing to `made`.
        const QList<PdfFormField> old = before.value(it.key(), _pages.value(it.key()));
        for (const PdfFormField &now : it.value()) {
            for (const PdfFormField &was : old) {
                if (was.id == now.id && !sameValue(now, valueOf(was), valueOf(now)))
                    made << Change{it.key(), now.id, valueOf(was), valueOf(now)};
            }
        }
        _pages.insert(it.key(), it.value());
        // The page is drawn again with the new appearances.
        _session.renderScheduler().dropPage(it.key());
    }
    // Undo and redo count as unsaved changes too; _replaying holds back only the signal.
    if (!made.isEmpty()) {
        _session.changes().noteChange();
        if (!_replaying)
            Q_EMIT changed(made);
    }
    // Sent after all lists are replaced, so a listener that looks at another changed page finds
    // its new values.
    for (auto it = reread.constBegin(); it != reread.constEnd(); ++it)
        Q_EMIT pageFieldsRead(it.key());
    return done;
}

// Must be called on the application object's thread, as that is the one the empty call wakes.
// Other events are handled meanwhile, so slots may run before this returns.
void FormFields::runAndWait(const std::function<void()> &work)
{
    if (!_worker)
        _worker = std::make_unique<WorkerThread>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Bypasses post() and its generation check: a skipped job would never set `done`, and the wait
    // would not end.
    _worker->post([work, done] {
        work();
        // Set before the wake-up call is queued, so the loop finds it true when that call arrives.
        done->store(true);
        // An empty call queued to the waiting thread ends its wait.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done->load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
