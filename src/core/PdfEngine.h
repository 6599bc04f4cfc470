#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

// The one interface through which the program talks to a PDF engine.
// Engines live in loadable modules; nothing here may throw across the
// module boundary, so every failure comes back as `false` plus a message.

// Lets another thread stop a rasterisation that is in progress.
class PdfRenderCookie
{
public:
    virtual ~PdfRenderCookie() = default;
    // Safe to call from any thread, any number of times.
    virtual void abort() = 0;
};

// Where one character of a page's text sits, in points from the top-left
// corner of the page as it is shown (its own rotation applied), the same
// orientation as a rasterised page. Floats keep cached pages small.
struct PdfTextBox
{
    float left = 0, top = 0, right = 0, bottom = 0;

    bool isEmpty() const { return !(right > left) || !(bottom > top); }
    QRectF rect() const { return QRectF(QPointF(left, top), QPointF(right, bottom)); }
};

// A page's text in the engine's reading order with a box for every UTF-16
// unit of `text` (both units of a surrogate pair carry the character's box).
// Lines end with '\n', whose box is empty, as are the boxes of spaces the
// engine inserts between words.
struct PdfPageText
{
    QSizeF page_size; // points, as shown
    QString text;
    QList<PdfTextBox> boxes;

    qint64 byteSize() const
    {
        return qint64(sizeof(PdfPageText)) + text.size() * qint64(sizeof(QChar))
               + boxes.size() * qint64(sizeof(PdfTextBox));
    }
};

// ---- Navigation: outline and links ----------------------------------------

// One entry of the document's outline (bookmarks). Positions are in points
// from the top-left corner of the target page as it is shown, like text boxes.
struct PdfOutlineEntry
{
    QString title;         // control characters removed, length capped
    int page = 0;          // 1-based target page; 0: none, or not in the document
    QPointF position;      // on the target page, when has_position
    bool has_position = false;
    bool is_open = false;  // expanded, as the file stores it
    QList<PdfOutlineEntry> children;

    // Entries without a page in the document are kept but never followed.
    bool isEnabled() const { return page > 0; }
};

// One link on a page: an internal target (page and position) or an
// external address; never both.
struct PdfLink
{
    QRectF rect;           // points from the page's top-left corner, as shown
    int page = 0;          // 1-based internal target; 0: none or not in the document
    QPointF position;      // on the target page, when has_position
    bool has_position = false;
    QString uri;           // external address as the file gives it (empty: internal)

    bool isInternal() const { return uri.isEmpty(); }
};

// The links of one page and the page's size in points, as shown.
struct PdfPageLinks
{
    QSizeF page_size;
    QList<PdfLink> links;
};

// Limits every engine keeps to when it reads outlines and links from a file.
namespace PdfNavigationLimits {
constexpr int MAX_OUTLINE_DEPTH = 64;
constexpr int MAX_OUTLINE_ENTRIES = 100000;
constexpr int MAX_TITLE_LENGTH = 500;
// What is read of a title before cleaning: blanks collapse, so the title
// as stored may be longer than the one shown.
constexpr int MAX_RAW_TITLE_LENGTH = 2 * MAX_TITLE_LENGTH;
constexpr int MAX_PAGE_LINKS = 50000;
constexpr int MAX_URI_LENGTH = 8192;

// A title as the outline shows it: control and line-separator characters
// become spaces, runs of blanks one, and an overlong title is cut short.
inline QString cleanTitle(const QString &raw)
{
    QString title;
    title.reserve(qMin(raw.size(), qsizetype(MAX_TITLE_LENGTH) + 1));
    bool blank = false;
    bool cut = false;
    for (QChar c : raw) {
        const QChar::Category category = c.category();
        const bool space = c.isSpace() || category == QChar::Other_Control
                           || category == QChar::Separator_Line
                           || category == QChar::Separator_Paragraph;
        if (space) {
            blank = !title.isEmpty();
            continue;
        }
        // The blank before a character counts towards the limit too.
        if (title.size() + (blank ? 2 : 1) > MAX_TITLE_LENGTH) {
            cut = true;
            break;
        }
        if (blank)
            title.append(QLatin1Char(' '));
        blank = false;
        title.append(c);
    }
    if (cut) {
        if (!title.isEmpty() && title.back().isHighSurrogate())
            title.chop(1);
        title.append(QChar(0x2026));
    }
    return title;
}
} // namespace PdfNavigationLimits

// ---- Document details for the properties --------------------------------

// Facts about the file itself, beside its document-information map.
struct PdfDocumentDetails
{
    QString version;    // "1.7"; empty when not known
    QString encryption; // the engine's words for the method; empty: none
    // What the file's permissions allow (all of it when it sets none).
    bool may_print = true;
    bool may_copy = true;
    bool may_edit = true;
    bool may_annotate = true;
    bool has_forms = false;
};

// One font the pages use.
struct PdfFontEntry
{
    QString name; // the font's name as the file gives it, cleaned like a title
    QString type; // "Type1", "TrueType", "Type0", "Type3", ...
    bool embedded = false;
    bool operator==(const PdfFontEntry &) const = default;
};

// What a walk over every page finds.
struct PdfPageResources
{
    QList<PdfFontEntry> fonts; // each font once, in the order first met
    bool has_annotations = false; // other than links and form fields
    bool complete = true;          // false: stopped or cut at the limits
};

// ---- Page labels ------------------------------------------------------------

// One range of the document's page labels (/PageLabels in the catalogue):
// from page `first_page_index` (zero-based) on, until the next range, pages
// are labelled `prefix` followed by a number counted from `start` in
// `style`: 'D' decimal, 'R' and 'r' Roman, 'A' and 'a' letters, or none
// (the prefix alone).
struct PdfPageLabelRange
{
    int first_page_index = 0;
    char style = 0;
    QString prefix;
    int start = 1;
    bool operator==(const PdfPageLabelRange &) const = default;
};

// What the label reader keeps to, whatever the file holds.
namespace PdfPageLabelLimits {
constexpr int MAX_RANGES = 100000;
constexpr int MAX_TREE_DEPTH = 64;
constexpr int MAX_PREFIX = 256;  // UTF-16 units kept of a prefix
constexpr int MAX_START = 1000000000;
} // namespace PdfPageLabelLimits

namespace PdfDetailLimits {
constexpr int MAX_FONTS = 10000;
constexpr int MAX_FORM_DEPTH = 16; // nesting of form XObjects followed
// A named destination longer than this (in UTF-16 units) is not looked up.
constexpr int MAX_DESTINATION_NAME = 65536;
constexpr int MAX_NAME_TREE_DEPTH = 64;
} // namespace PdfDetailLimits

// ---- Annotations ------------------------------------------------------------

// One annotation of a page, as read from the file. Positions are in points
// from the top-left corner of the page as it is shown, like text boxes.
struct PdfAnnotation
{
    int id = 0;          // the annotation's object number; 0: a direct object (cannot be deleted)
    QString type;        // its /Subtype: "Highlight", "Text", ...; empty when it has none
    QRectF rect;         // empty when the file gives none
    QColor color;        // invalid when it has none
    double opacity = 1;
    QString author;
    QString contents;    // capped at PdfAnnotationLimits::MAX_CONTENTS
    QList<QPointF> quad_points; // four corners per marked piece of text
    bool printable = false; // the Print flag
    QList<QList<QPointF>> ink_list; // an Ink's strokes
};

// An annotation to create. Text markup (Highlight, Underline, StrikeOut)
// covers `quads`; a Text note sits with its icon's top-left at
// `rect.topLeft()`; Square, Circle and FreeText fill `rect`; Ink draws
// `strokes`. The engine sets the Print flag and the modification date.
struct PdfNewAnnotation
{
    QString type;
    QList<QRectF> quads;
    QRectF rect;
    QList<QList<QPointF>> strokes;
    QColor color = QColor(255, 255, 0);
    double opacity = 1;
    QString contents;
    QString author;
};

namespace PdfAnnotationLimits {
constexpr int MAX_PAGE_ANNOTATIONS = 20000;   // more on one page are not listed
constexpr int MAX_CONTENTS = 100000;          // UTF-16 units of a note kept
constexpr int MAX_QUAD_POINTS = 4 * 4096;     // corners read of one annotation
constexpr int MAX_INK_POINTS = 65536;         // points read of one annotation's strokes
} // namespace PdfAnnotationLimits

// ---- Form fields ------------------------------------------------------------

enum class PdfFieldKind { Unknown, PushButton, CheckBox, RadioButton, Text, ComboBox, ListBox, Signature };

// What a push button does when pressed (its /A action).
enum class PdfButtonAction { None, ResetForm, SubmitForm, Script, Other };

// One widget of a form field on a page, with what it inherits from the
// fields above it. Positions are in points from the top-left corner of the
// page as it is shown, like text boxes.
struct PdfFormField
{
    int id = 0;                 // the widget's object number; 0: a direct object (cannot be changed)
    PdfFieldKind kind = PdfFieldKind::Unknown;
    QRectF rect;                // empty when the file gives none
    QString name;               // fully qualified: the /T of every field above, joined by '.'
    QString tooltip;            // /TU
    // Text and choice fields: the value; check boxes and radio buttons:
    // the state the widget shows ("Off" or its on-state).
    QString value;
    QString on_state;           // check boxes and radio buttons; empty: the widget has none
    QStringList options;        // choice fields: as shown
    QStringList export_values;  // choice fields: as stored, one per option
    QStringList selected;       // choice fields: the selected export values
    int max_length = 0;         // text fields: 0 when there is no limit
    double font_size = 0;       // from /DA; 0: automatic, or none given
    bool read_only = false;
    bool required = false;
    bool multiline = false;
    bool password = false;
    bool comb = false;
    bool editable = false;      // combo boxes that take typed text
    bool multi_select = false;  // list boxes
    bool is_signed = false;     // signature fields with a value
    bool has_scripts = false;   // format, keystroke, calculation or other actions in script
    // /DV, what a reset gives the field: the text, the state, or the
    // selected export values; empty when the file gives none.
    QStringList default_value;
    PdfButtonAction action = PdfButtonAction::None;
    // A reset button's /Fields (fully qualified names); none: the whole form.
    // With `action_excludes`, every field but those.
    QStringList action_fields;
    bool action_excludes = false;

    bool isChecked() const { return !on_state.isEmpty() && value == on_state; }
};

// A new value for a field: `text` for text fields and editable combo boxes,
// `checked` for check boxes and radio buttons, `selected` (export values)
// for choice fields.
struct PdfFormValue
{
    QString text;
    bool checked = false;
    QStringList selected;
};

// What the document's form holds, from its /AcroForm.
struct PdfFormSummary
{
    int field_count = 0;     // terminal fields
    int signature_count = 0; // signature fields that are signed
    bool has_xfa = false;
    bool has_scripts = false; // in fields or in the document
    bool complete = true;     // false: cut at the limits or a damaged tree

    bool isXfaOnly() const { return has_xfa && field_count == 0; }
};

namespace PdfFormLimits {
constexpr int MAX_TREE_DEPTH = 32;        // fields above a widget, or below the form
constexpr int MAX_FIELDS = 200000;        // terminal fields the form's walk counts
constexpr int MAX_PAGE_FIELDS = 20000;    // widgets read of one page
constexpr int MAX_OPTIONS = 100000;       // options read of one choice field
constexpr int MAX_VALUE = 1 << 20;        // UTF-16 units of a value kept
constexpr int MAX_NAME = 1000;            // UTF-16 units of a name or tooltip kept
} // namespace PdfFormLimits

// How the document is written back into a file.
struct PdfSaveOptions
{
    // True: the original bytes followed by the changes (an incremental
    // update); false: the whole file written anew, unused objects left out.
    bool incremental = true;
    // Written without the file's encryption (whole, as a rewrite must be):
    // only for a copy that stays in memory.
    bool decrypt = false;
};

// ---- Printing into a PDF file ----------------------------------------------

// What a print to a file does with a page that can be neither copied nor
// rasterised.
enum class PdfPageFailureChoice { SkipPage, Stop };

// Pages of a document written into a new PDF file, each on a sheet of
// `paper` points, scaled to fit `area` (points from the paper's top-left)
// and centred in it. A page is copied with its own objects (fonts of any
// kind, images, vector content) where it can be; otherwise it is drawn as a
// raster of `raster_dpi` dots per inch on the paper.
struct PdfPrintFileJob
{
    QString path;
    QList<int> page_indexes; // zero-based, in print order
    QSizeF paper;
    QRectF area;
    double raster_dpi = 300;
    // Annotations meant to print go on the sheets; false leaves them out.
    bool annotations = true;
    // Hears the number of pages done so far; false stops the job (nothing
    // is written then).
    std::function<bool(int done)> page_done;
    // Decides about a page that failed both ways; without it the job stops.
    std::function<PdfPageFailureChoice(int page_index, const QString &message)> page_failed;
};

struct PdfPrintFileResult
{
    QList<int> rasterised; // zero-based pages drawn as rasters
    QList<int> skipped;    // zero-based pages left out
};

// An open document. Not thread-safe: the caller serialises every call
// (the document model's engine lock). Destroying it closes the document.
// The catalogue's /PageLayout names.
enum class PdfPageLayout { Unknown, SinglePage, OneColumn, TwoColumnLeft, TwoColumnRight, TwoPageLeft, TwoPageRight };

class PdfEngineDocument
{
public:
    virtual ~PdfEngineDocument() = default;

    virtual bool pageCount(int *count, QString *error) = 0;
    // The document-information map as the engine reports it.
    virtual bool metadata(QVariantMap *map, QString *error) = 0;
    virtual bool pageText(int pageIndex, QString *text, QString *error) = 0;
    // The text of page `pageIndex` (zero-based) with the position of each
    // character, for search and selection. Engines without positions say so.
    virtual bool pageTextLayout(int pageIndex, PdfPageText *layout, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(layout);
        if (error)
            *error = QStringLiteral("This engine cannot locate text on the page");
        return false;
    }
    // Rasterises page `pageIndex` (zero-based) at `scale` pixels per point,
    // RGB without alpha, into an image that owns its pixels. Engines that
    // cannot rasterise report an error. `cookie` may be null.
    virtual bool renderPage(int pageIndex, double scale, PdfRenderCookie *cookie,
                            QImage *image, QString *error) = 0;
    // Whether renders draw the page's annotations (form fields always
    // show); on by default. Engines that always draw them ignore it.
    virtual void setDrawsAnnotations(bool draws) { Q_UNUSED(draws); }
    // Reads page `pageIndex` ahead of a render whose scale is not known yet,
    // so that the next renderPage of that page only draws. Engines without
    // such a step do nothing.
    virtual void readPageAhead(int pageIndex) { Q_UNUSED(pageIndex); }
    // Writes the pages `pageIndexes` (zero-based, in this order) into a new
    // PDF file at `path` as vector pages of `paper` points, each scaled to
    // fit `area` (points from the paper's top-left) and centred in it.
    // `pageDone` hears the number of pages written so far; false from it
    // stops the writing (the file is then incomplete). Engines that cannot
    // write PDF report an error.
    virtual bool writePdfPages(const QString &path, const QList<int> &pageIndexes, const QSizeF &paper,
                               const QRectF &area, const std::function<bool(int written)> &pageDone, QString *error)
    {
        Q_UNUSED(path);
        Q_UNUSED(pageIndexes);
        Q_UNUSED(paper);
        Q_UNUSED(area);
        Q_UNUSED(pageDone);
        if (error)
            *error = QStringLiteral("This engine cannot write PDF pages");
        return false;
    }
    // Writes a print job into a new PDF file (see PdfPrintFileJob): every
    // page copied as it is, or rasterised when it cannot be copied, or
    // skipped when the job's pageFailed says so. Engines that cannot write
    // PDF report an error.
    virtual bool writePrintFile(const PdfPrintFileJob &job, PdfPrintFileResult *result,
                                QString *error)
    {
        Q_UNUSED(job);
        Q_UNUSED(result);
        if (error)
            *error = QStringLiteral("This engine cannot write PDF pages");
        return false;
    }
    // The size of page `pageIndex` in points, as it would be rasterised.
    // Engines that cannot tell report an error.
    virtual bool pageSize(int pageIndex, QSizeF *points, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(points);
        if (error)
            *error = QStringLiteral("Page sizes are not available");
        return false;
    }

    // ---- Navigation: outline and links
    // The outline as a tree, empty when the file has none. Engines that
    // cannot read outlines give an empty one.
    virtual bool outline(QList<PdfOutlineEntry> *entries, QString *error)
    {
        Q_UNUSED(error);
        entries->clear();
        return true;
    }
    // The links of page `pageIndex` (zero-based). Engines that cannot read
    // links give none.
    virtual bool pageLinks(int pageIndex, PdfPageLinks *links, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(error);
        *links = PdfPageLinks{};
        return true;
    }

    // ---- Document details and named destinations ----
    // Version, encryption, permissions and forms. Engines that cannot
    // tell say so.
    virtual bool documentDetails(PdfDocumentDetails *details, QString *error)
    {
        Q_UNUSED(details);
        if (error)
            *error = QStringLiteral("This engine cannot read document details");
        return false;
    }
    // Walks every page for its fonts and annotations: slow on a large file,
    // for a thread of its own. `pageDone` hears the pages walked so far;
    // false from it stops the walk (the result is then incomplete).
    virtual bool pageResources(PdfPageResources *resources, const std::function<bool(int done)> &pageDone,
                               QString *error)
    {
        Q_UNUSED(resources);
        Q_UNUSED(pageDone);
        if (error)
            *error = QStringLiteral("This engine cannot list fonts");
        return false;
    }
    // The place the destination `name` of the document's /Dests names: page
    // 1-based (0 when it is not in the document) and, when has_position, a
    // point like a link target's. Engines without named destinations, and
    // names the file does not have, give false.
    virtual bool namedDestination(const QString &name, int *page, QPointF *position, bool *has_position,
                                  QString *error)
    {
        Q_UNUSED(name);
        Q_UNUSED(page);
        Q_UNUSED(position);
        Q_UNUSED(has_position);
        if (error)
            *error = QStringLiteral("This engine cannot look up named destinations");
        return false;
    }

    // How the file asks to be shown (the catalogue's /PageLayout): Unknown
    // where it does not say, says something else, or the engine cannot tell.
    virtual PdfPageLayout pageLayout() { return PdfPageLayout::Unknown; }

    // The page label ranges in page order; none when the file has no
    // labels or the engine cannot read them.
    virtual bool pageLabels(QList<PdfPageLabelRange> *ranges, QString *error)
    {
        Q_UNUSED(error);
        ranges->clear();
        return true;
    }

    // ---- Password-protected files ----
    // True while the file needs a user password that has not been given:
    // every page call fails until unlock() succeeds.
    virtual bool isLocked() const { return false; }
    // Tries `password` as the user and as the owner password; true when the
    // document is readable afterwards. Engines without passwords only say
    // whether it already was.
    virtual bool unlock(const QString &password)
    {
        Q_UNUSED(password);
        return !isLocked();
    }
    // The file is encrypted (with or without a user password).
    virtual bool isEncrypted() const { return false; }

    // ---- Annotations and saving ----
    // The annotations of page `pageIndex` (zero-based), links and form
    // fields left out. Engines without annotations say so.
    virtual bool pageAnnotations(int pageIndex, QList<PdfAnnotation> *annotations, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(annotations);
        if (error)
            *error = QStringLiteral("This engine cannot read annotations");
        return false;
    }
    // Creates an annotation with its appearance on page `pageIndex`; `id`
    // receives its number. The document then has unsaved changes.
    virtual bool addAnnotation(int pageIndex, const PdfNewAnnotation &annotation, int *id, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(annotation);
        Q_UNUSED(id);
        if (error)
            *error = QStringLiteral("This engine cannot add annotations");
        return false;
    }
    // Gives annotation `id` of page `pageIndex` the geometry, colour,
    // opacity and contents of `changed` (its other fields are not used): a
    // box (Text, FreeText, Square, Circle) takes `rect`, text markup
    // `quad_points`, Ink `ink_list`. Its appearance and modification date
    // are made anew. The document then has unsaved changes.
    virtual bool changeAnnotation(int pageIndex, int id, const PdfAnnotation &changed, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(id);
        Q_UNUSED(changed);
        if (error)
            *error = QStringLiteral("This engine cannot change annotations");
        return false;
    }
    virtual bool deleteAnnotation(int pageIndex, int id, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(id);
        if (error)
            *error = QStringLiteral("This engine cannot delete annotations");
        return false;
    }
    // Writes the document with its changes into the new file `path`
    // (which must not be the file it was opened from).
    virtual bool saveTo(const QString &path, const PdfSaveOptions &options, QString *error)
    {
        Q_UNUSED(path);
        Q_UNUSED(options);
        if (error)
            *error = QStringLiteral("This engine cannot save documents");
        return false;
    }
    // The same into `contents`, for a copy other handles open from memory;
    // written whole.
    virtual bool saveToMemory(const PdfSaveOptions &options, QByteArray *contents, QString *error)
    {
        Q_UNUSED(options);
        Q_UNUSED(contents);
        if (error)
            *error = QStringLiteral("This engine cannot save documents");
        return false;
    }

    // ---- Form fields ----
    // What the form holds; engines without forms report none.
    virtual bool formSummary(PdfFormSummary *summary, QString *error)
    {
        Q_UNUSED(error);
        *summary = PdfFormSummary{};
        return true;
    }
    // The widgets of page `pageIndex` (zero-based) in the page's tab order
    // (its /Tabs, else rows from the top); engines without forms give none.
    virtual bool pageFormFields(int pageIndex, QList<PdfFormField> *fields, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(error);
        fields->clear();
        return true;
    }
    // Gives the field of widget `id` on page `pageIndex` a new value and
    // draws its appearance again, with every widget of the same name (also
    // on `sharing_pages`, zero-based, which the caller knows to hold some).
    // `changed_pages` receives the pages whose look changed. Read-only
    // fields are refused. The document then has unsaved changes.
    virtual bool setFormFieldValue(int pageIndex, int id, const PdfFormValue &value,
                                   const QList<int> &sharing_pages, QList<int> *changed_pages, QString *error)
    {
        Q_UNUSED(pageIndex);
        Q_UNUSED(id);
        Q_UNUSED(value);
        Q_UNUSED(sharing_pages);
        Q_UNUSED(changed_pages);
        if (error)
            *error = QStringLiteral("This engine cannot fill in forms");
        return false;
    }

    // ---- Pictures on the page ----
    // renderPage, and where on the image the page's pictures were drawn
    // (pixel rectangles, as far as they are seen), for recolouring the page
    // around them. Engines that cannot tell draw the page and give none.
    virtual bool renderPageFindingImages(int pageIndex, double scale, PdfRenderCookie *cookie, QImage *image,
                                         QList<QRect> *image_areas, QString *error)
    {
        image_areas->clear();
        return renderPage(pageIndex, scale, cookie, image, error);
    }
};

// What an engine keeps in its resource store (shared by all its documents),
// for the memory budget's tests and the benches.
struct PdfEngineStoreItem
{
    QString kind;     // the engine's name for the item's key
    int object = 0;   // the file's object number the item was read from, 0: none
    qint64 bytes = 0; // as the store counts it
    quintptr value = 0; // identifies the item: the same value is the same parse
};

struct PdfEngineStoreCensus
{
    qint64 limit = 0;
    qint64 bytes = 0;
    qint64 peak_bytes = 0;  // the most it has held after any page was read
    qint64 heap_bytes = 0;  // all of the engine's memory now
    qint64 heap_peak = 0;
    QList<PdfEngineStoreItem> items; // least recently used last
};

class PdfEngine
{
public:
    virtual ~PdfEngine() = default;

    virtual QString name() const = 0;
    virtual bool canRender() const = 0;
    virtual std::unique_ptr<PdfEngineDocument> open(const QString &path, QString *error) = 0;
    virtual std::unique_ptr<PdfRenderCookie> createCookie() = 0;

    // ---- Opening a copy held in memory ----
    // Opens the PDF whose bytes are `contents` (the document keeps its own
    // reference to them), so a later rewrite of the file cannot reach it.
    virtual std::unique_ptr<PdfEngineDocument> openData(const QByteArray &contents, QString *error)
    {
        Q_UNUSED(contents);
        if (error)
            *error = QStringLiteral("This engine cannot open a document held in memory");
        return nullptr;
    }

    // ---- Memory (last, so that modules built before it still load) ----
    // What the engine's store holds; engines without one say false.
    virtual bool storeCensus(PdfEngineStoreCensus *census)
    {
        Q_UNUSED(census);
        return false;
    }
};

// Every engine module exports this factory with C linkage. It returns null
// when the engine cannot work on this machine. The engine lives until the
// process ends.
#define MEROLIN_ENGINE_FACTORY_SYMBOL "merolin_create_pdf_engine"
using MerolinEngineFactory = PdfEngine *(*)();
