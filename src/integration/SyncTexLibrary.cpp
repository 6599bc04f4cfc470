/*
 * Loads libsynctex at run time and turns its C calls into Qt types. instance() resolves the
 * functions once, scan() opens a parser for one PDF, and the Scanner that owns it sends its
 * queries through the same function table. A query leaves its results inside the parser and
 * next_result takes them out one at a time, so two queries on one Scanner must not overlap.
 * Without MEROLIN_HAS_SYNCTEX, stubs with the same signatures take over and instance() is null.
 */
#include "SyncTexLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#if defined(MEROLIN_HAS_SYNCTEX)
#include <synctex_parser.h>
#endif

#if defined(MEROLIN_HAS_SYNCTEX)
// decltype takes each pointer's type from the header without using the function itself, so the
// program needs no link to the library.
struct SyncTexLibrary::Functions
{
    QLibrary library;
    decltype(&synctex_scanner_new_with_output_file) scanner_new = nullptr;
    decltype(&synctex_scanner_free) scanner_free = nullptr;
    decltype(&synctex_display_query) display_query = nullptr;
    decltype(&synctex_edit_query) edit_query = nullptr;
    decltype(&synctex_scanner_next_result) next_result = nullptr;
    decltype(&synctex_node_page) node_page = nullptr;
    decltype(&synctex_node_box_visible_h) box_h = nullptr;
    decltype(&synctex_node_box_visible_v) box_v = nullptr;
    decltype(&synctex_node_box_visible_width) box_width = nullptr;
    decltype(&synctex_node_box_visible_height) box_height = nullptr;
    decltype(&synctex_node_box_visible_depth) box_depth = nullptr;
    decltype(&synctex_node_tag) node_tag = nullptr;
    decltype(&synctex_node_line) node_line = nullptr;
    decltype(&synctex_scanner_get_name) get_name = nullptr;
};

namespace {
// The cast trusts the caller: the compiler cannot check that the name belongs to the field, so the
// two must be paired with care. False when the library lacks the symbol.
template<typename Function>
bool take(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

// The class keeps the parser as void * so that its header does not need synctex_parser.h.
synctex_scanner_p handle(void *scanner) { return static_cast<synctex_scanner_p>(scanner); }
} // namespace

// Fills a local table and hands it to _functions only when complete, so code that gets a Scanner
// can call every pointer without a null check.
bool SyncTexLibrary::resolve()
{
    auto functions = std::make_shared<Functions>();
    QLibrary &library = functions->library;
    // On Linux this asks for libsynctex.so.2; the unversioned name tried next is often installed
    // only with the development files.
    library.setFileNameAndVersion(QStringLiteral("synctex"), 2);
    if (!library.load()) {
        library.setFileName(QStringLiteral("synctex"));
        if (!library.load())
            return false;
    }
    Functions &f = *functions;
    const bool all = take(library, "synctex_scanner_new_with_output_file", f.scanner_new)
        && take(library, "synctex_scanner_free", f.scanner_free)
        && take(library, "synctex_display_query", f.display_query)
        && take(library, "synctex_edit_query", f.edit_query)
        && take(library, "synctex_scanner_next_result", f.next_result)
        && take(library, "synctex_node_page", f.node_page)
        && take(library, "synctex_node_box_visible_h", f.box_h)
        && take(library, "synctex_node_box_visible_v", f.box_v)
        && take(library, "synctex_node_box_visible_width", f.box_width)
        && take(library, "synctex_node_box_visible_height", f.box_height)
        && take(library, "synctex_node_box_visible_depth", f.box_depth)
        && take(library, "synctex_node_tag", f.node_tag)
        && take(library, "synctex_node_line", f.node_line)
        && take(library, "synctex_scanner_get_name", f.get_name);
    if (!all)
        return false;
    _functions = std::move(functions);
    return true;
}

const SyncTexLibrary *SyncTexLibrary::instance()
{
    // Initialised once, even if two threads arrive together. A failure is remembered as well: a
    // library installed later is found only after a restart. The inner static keeps the object
    // alive for the Scanners that refer to it.
    static const SyncTexLibrary *const loaded = [] {
        static SyncTexLibrary library;
        return library.resolve() ? &library : nullptr;
    }();
    return loaded;
}

std::unique_ptr<SyncTexLibrary::Scanner> SyncTexLibrary::scan(const QString &pdf_path) const
{
    const QFileInfo pdf(pdf_path);
    const QString base = pdf.dir().filePath(pdf.completeBaseName());
    // The library looks for the file itself, and reports a missing one on
    // standard error: only ask when there is one.
    if (!QFileInfo::exists(base + QStringLiteral(".synctex.gz")) && !QFileInfo::exists(base + QStringLiteral(".synctex")))
        return nullptr;
    // The last argument asks for parsing at once, so the slow work happens on the calling thread
    // and not at the first query. The null means no separate build directory.
    synctex_scanner_p scanner = _functions->scanner_new(QFile::encodeName(pdf.absoluteFilePath()).constData(), nullptr, 1);
    if (!scanner)
        return nullptr;
    // The constructor is private and open to this class as a friend; std::make_unique could not
    // call it.
    return std::unique_ptr<Scanner>(new Scanner(*this, scanner));
}

SyncTexLibrary::Scanner::Scanner(const SyncTexLibrary &library, void *scanner)
    : _library(library)
    , _scanner(scanner)
{
}

// The Scanner owns the parser, and as it cannot be copied the parser is freed once.
SyncTexLibrary::Scanner::~Scanner() { _library._functions->scanner_free(handle(_scanner)); }

std::vector<SyncTexLibrary::Box> SyncTexLibrary::Scanner::boxesOf(const QString &source, int line, int column) const
{
    const Functions &f = *_library._functions;
    std::vector<Box> boxes;
    const QByteArray name = QFile::encodeName(source);
    // Zero means no match and a negative count an error; both give an empty list.
    if (f.display_query(handle(_scanner), name.constData(), line, column, -1) <= 0)
        return boxes;
    while (synctex_node_p node = f.next_result(handle(_scanner))) {
        const double height = f.box_height(node);
        // The vertical position is that of the baseline, with y growing downwards. At 200 with
        // height 8 and depth 2, the box starts at 192 and is 10 high, ending at 202. TeX boxes can
        // have negative sizes, which normalized() turns round.
        const QRectF points(f.box_h(node), f.box_v(node) - height, f.box_width(node), height + f.box_depth(node));
        boxes.push_back({f.node_page(node), points.normalized()});
    }
    return boxes;
}

std::optional<SyncTexLibrary::SourcePlace> SyncTexLibrary::Scanner::sourceAt(int page, const QPointF &point) const
{
    const Functions &f = *_library._functions;
    if (f.edit_query(handle(_scanner), page, float(point.x()), float(point.y())) <= 0)
        return std::nullopt;
    synctex_node_p node = f.next_result(handle(_scanner));
    if (!node)
        return std::nullopt;
    // A node carries only the number of its source file; the parser's table gives the name.
    const char *name = f.get_name(handle(_scanner), f.node_tag(node));
    // An empty name must not get through: made absolute by the caller, it would become the PDF's
    // folder.
    if (!name || !*name)
        return std::nullopt;
    // The name belongs to the parser; decodeName copies it, so the result may outlive the Scanner.
    return SourcePlace{QFile::decodeName(name), f.node_line(node)};
}
#else
struct SyncTexLibrary::Functions
{
};

bool SyncTexLibrary::resolve() { return false; }

// With no instance to be had, the stubs below exist only to satisfy the declarations shared by
// both builds.
const SyncTexLibrary *SyncTexLibrary::instance() { return nullptr; }

std::unique_ptr<SyncTexLibrary::Scanner> SyncTexLibrary::scan(const QString &) const { return nullptr; }

SyncTexLibrary::Scanner::Scanner(const SyncTexLibrary &library, void *scanner)
    : _library(library)
    , _scanner(scanner)
{
}

SyncTexLibrary::Scanner::~Scanner() = default;

std::vector<SyncTexLibrary::Box> SyncTexLibrary::Scanner::boxesOf(const QString &, int, int) const { return {}; }

std::optional<SyncTexLibrary::SourcePlace> SyncTexLibrary::Scanner::sourceAt(int, const QPointF &) const
{
    return std::nullopt;
}
#endif
