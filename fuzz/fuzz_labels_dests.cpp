// Page labels and named destinations, as the page number box and the
// command line's destination get them: load, read the label ranges through
// the engine, build the labels, take the label of every page up to a bound
// and look each one up again as a typed label is, then look up named
// destinations whose names come from the input and fixed ones. The whole
// input is the file. Every range, label and place is checked against the
// limits the engine promises.
#include "FuzzCheck.h"
#include "FuzzEngines.h"
#include "FuzzInput.h"

#include "core/PdfEngine.h"
#include "document/PageLabels.h"
#include "document/PDFDocument.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {
namespace LabelLimits = PdfPageLabelLimits;

// Pages whose label is taken and looked up again.
constexpr int LABEL_PAGES = 2000;
// Names taken from the input's bytes.
constexpr int INPUT_NAMES = 6;
// The longest label a range can give: its prefix and a number in letters
// (a letter repeated up to a thousand times).
constexpr int MAX_LABEL = LabelLimits::MAX_PREFIX + 1000;

void checkRanges(const QList<PdfPageLabelRange> &ranges, int page_count)
{
    FUZZ_CHECK(ranges.size() <= LabelLimits::MAX_RANGES);
    int previous = -1;
    for (const PdfPageLabelRange &range : ranges) {
        // In page order, one range per first page, none past the end.
        FUZZ_CHECK(range.first_page_index > previous && range.first_page_index < page_count);
        previous = range.first_page_index;
        FUZZ_CHECK(range.style == 0 || QByteArrayView("DRrAa").contains(range.style));
        FUZZ_CHECK(range.prefix.size() <= LabelLimits::MAX_PREFIX);
        FUZZ_CHECK(range.prefix.isEmpty() || !range.prefix.back().isHighSurrogate());
        FUZZ_CHECK(range.start >= 1 && range.start <= LabelLimits::MAX_START);
        // A number written in the range's style reads back as itself.
        const QString written = PageLabels::formatNumber(range.start, range.style);
        if (!written.isEmpty())
            FUZZ_CHECK(PageLabels::parseNumber(written, range.style) == range.start);
    }
}

// The page typing `label` goes to: one labelled so (the first such of
// the pages the ranges label), or the page whose number it is. Pages before
// the first range have no label of their own, only their number.
void checkLookup(const PageLabels &labels, int page, const QString &label, int first_labelled)
{
    const int found = labels.pageFor(label);
    FUZZ_CHECK(found >= 0 && found <= labels.pageCount());
    const QString wanted = label.trimmed();
    bool ok = false;
    const int number = wanted.toInt(&ok);
    if (found == 0) {
        // Only a label nobody can type is not found: blank, or with blanks
        // around it that the box takes off.
        FUZZ_CHECK(wanted.isEmpty() || wanted != label);
        return;
    }
    if (labels.label(found).trimmed() == wanted) {
        FUZZ_CHECK(found <= page || page < first_labelled || wanted != label);
        return;
    }
    FUZZ_CHECK(ok && number == found);
}

void checkLabels(const PageLabels &labels, const QList<PdfPageLabelRange> &ranges)
{
    FUZZ_CHECK(!labels.hasLabels() || !ranges.isEmpty());
    const int last = std::min(labels.pageCount(), LABEL_PAGES);
    const int first_labelled = ranges.isEmpty() ? labels.pageCount() + 1 : ranges.first().first_page_index + 1;
    for (int page = 1; page <= last; ++page) {
        const QString label = labels.label(page);
        FUZZ_CHECK(label.size() <= MAX_LABEL);
        checkLookup(labels, page, label, first_labelled);
    }
    // Outside the document a page is its number; nothing past it is found.
    FUZZ_CHECK(labels.label(0) == QLatin1String("0"));
    FUZZ_CHECK(labels.label(labels.pageCount() + 1) == QString::number(labels.pageCount() + 1));
    FUZZ_CHECK(labels.pageFor(QString::number(labels.pageCount() + 1)) <= labels.pageCount());
    FUZZ_CHECK(labels.pageFor(QStringLiteral("-1")) <= labels.pageCount());
}

// Names a destination of the input may have: its strings and names, as
// they stand in the file, and some every file might.
QStringList namesOf(const QByteArray &bytes)
{
    QStringList names = {QStringLiteral("chapter.1"), QStringLiteral("Named"), QStringLiteral("section.2.1"),
                         QString(PdfDetailLimits::MAX_DESTINATION_NAME + 1, QLatin1Char('a')),
                         QStringLiteral("Ünïcode")};
    static const QRegularExpression token(QStringLiteral("\\(([^()\\\\]{1,64})\\)|/([A-Za-z0-9._#-]{1,64})"));
    QRegularExpressionMatchIterator it = token.globalMatch(QString::fromLatin1(bytes.left(1 << 16)));
    QStringList found;
    while (it.hasNext() && found.size() < INPUT_NAMES) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        // The names of the file's structure are not worth a look-up each.
        if (!found.contains(name) && name != QLatin1String("Type") && name != QLatin1String("Page"))
            found << name;
    }
    return names + found;
}

void checkDestination(PdfEngineDocument *engine, const QString &name, int page_count)
{
    int page = -1;
    QPointF position(-1, -1);
    bool has_position = true;
    QString error;
    const bool found = engine->namedDestination(name, &page, &position, &has_position, &error);
    FUZZ_CHECK(page >= 0 && page <= page_count);
    if (!found) {
        FUZZ_CHECK(page == 0 && !has_position && !error.isEmpty());
        return;
    }
    if (name.size() > PdfDetailLimits::MAX_DESTINATION_NAME)
        FUZZ_CHECK(false);
    if (has_position)
        FUZZ_CHECK(std::isfinite(position.x()) && std::isfinite(position.y()) && position.x() >= 0
                   && position.y() >= 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEngines::startOffscreen(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    settle_facilities(FuzzEngines::full());
    const QString path = FuzzInput::write(data, size);

    PDFDocument document;
    if (!FuzzInput::load(&document, path))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QMutexLocker locker(&document.engineLock());
        PdfEngineDocument *engine = document.engineDocument();
        int engine_pages = 0;
        QString error;
        if (engine && engine->pageCount(&engine_pages, &error)) {
            QList<PdfPageLabelRange> ranges;
            if (engine->pageLabels(&ranges, &error))
                checkRanges(ranges, engine_pages);
            else
                ranges.clear();
            // Built as the label reader builds them: on the document's count.
            checkLabels(PageLabels(ranges, document.pageCount()), ranges);
            for (const QString &name : namesOf(bytes))
                checkDestination(engine, name, engine_pages);
        }
    }
    document.close();
    return 0;
}
