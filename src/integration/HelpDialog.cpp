/*
 * Builds the help page as one rich-text string and shows it in a dialog that scrolls it in a text
 * area. section() turns a heading and a list of term and text pairs into an HTML fragment,
 * help_html() joins these fragments top to bottom and adds the support block, and the constructor
 * puts the result into the widget. The page text is fixed here in the source; just the program's
 * name and the contact details come from the constants. help_html() is static and reads no dialog
 * state, so the page can be had without creating a window.
 */
#include "HelpDialog.h"

#include "core/AppConstants.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace {
using Item = std::pair<const char *, const char *>;

// Gives one headed bullet list. The pair {"Ctrl+O", "Open file"} becomes "<li><b>Ctrl+O</b>: Open
// file</li>". Terms and texts are plain text and get escaped here, so markup written into an item
// would show up literally.
QString section(const QString &heading, std::initializer_list<Item> items)
{
    // The heading is inserted as it stands, without escaping, so a heading with "&" or "<" in it
    // has to be passed as valid HTML.
    QString html = QStringLiteral("<h3>%1</h3><ul>").arg(heading);
    // Both values go into a single arg() call, which fills the two places in one pass: a "%2"
    // inside a term stays text. The literals are read as UTF-8, which the emoji in some items
    // need, and escaping turns the ">" of "View > Page Layout" into "&gt;".
    for (const auto &[term, text] : items)
        html += QStringLiteral("<li><b>%1</b>: %2</li>")
                    .arg(QString::fromUtf8(term).toHtmlEscaped(), QString::fromUtf8(text).toHtmlEscaped());
    return html + QStringLiteral("</ul>");
}
} // namespace

// Makes a new string on each call. The order of the appends is the order on the page, so a section
// is moved by moving its statement.
QString HelpDialog::help_html()
{
    // The name is escaped because it lands in markup; the constructor's heading label gets the
    // same name unescaped.
    QString html = QStringLiteral("<h2>📚 %1 Help</h2>").arg(APP_NAME.toHtmlEscaped());
    // A long description is split into adjacent literals that the compiler joins without a
    // separator, so the space at the end of each piece has to stay or two words run together.
    html += section(QStringLiteral("🎯 Basic Operations"),
                    {{"Open File", "Click \"Open\" button or drag and drop PDF file into window"},
                     {"Close File", "Click \"Close\" button or use Ctrl+W shortcut"},
                     {"Save File", "Click \"Save\" or \"Save As\" button"},
                     {"Print Document", "Click \"Print\" button or use Ctrl+P shortcut"},
                     {"Browse Pages", "Use mouse wheel to zoom, drag to move view (the middle button, or the left "
                                      "with the Hand tool, H; S or Esc selects text again)"},
                     {"Zoom View", "Use zoom controls or keyboard shortcuts"},
                     {"Set as Default", "Click \"Set as Default\" in toolbar"},
                     {"Hot Exhibitions", "Click \"🔥 Hot Exhibitions\" button to view latest exhibition info"}});
    // The keys are literals and are not read from the program's actions, so a shortcut changed
    // elsewhere has to be changed here by hand.
    html += section(QStringLiteral("⚡ Common Shortcuts"),
                    {{"Ctrl+O", "Open file"},
                     {"Ctrl+W", "Close current file"},
                     {"Ctrl+S", "Save file"},
                     {"Ctrl+Shift+S", "Save a copy as"},
                     {"Ctrl+P", "Print document"},
                     {"Ctrl+F", "Find text"},
                     {"Ctrl++", "Zoom in"},
                     {"Ctrl+-", "Zoom out"},
                     {"Ctrl+0", "Fit to page"},
                     {"H", "Hand tool: a left drag moves the page"},
                     {"S", "Text selection tool (also Esc)"},
                     {"PageUp", "Previous page"},
                     {"PageDown", "Next page"},
                     {"Home", "First page"},
                     {"End", "Last page"},
                     {"F1", "Help"},
                     {"F3", "Next hit of the last search (also Enter in the Find field)"},
                     {"Shift+F3", "Previous hit of the last search (also Shift+Enter in the Find field)"},
                     {"Ctrl+Shift+F", "Find All: every hit in the sidebar's Search tab (Enter / Shift+Enter in its "
                                      "field: next / previous hit)"},
                     {"Ctrl+B", "Add a bookmark here (listed in the Bookmarks menu and sidebar tab)"},
                     {"Alt+PageUp", "Previous bookmark"},
                     {"Alt+PageDown", "Next bookmark"}});
    // One term may list several ways to do the same thing, separated by commas. Ctrl+W is also
    // named under Basic Operations and Common Shortcuts, so a change to it touches three sections.
    html += section(QStringLiteral("🗂️ Tabs"),
                    {{"Ctrl+Tab, Ctrl+PageDown", "Next tab"},
                     {"Ctrl+Shift+Tab, Ctrl+PageUp", "Previous tab"},
                     {"Alt+1 ... Alt+9", "Go to tab 1 to 9"},
                     {"Ctrl+W, middle click on a tab", "Close the tab"},
                     {"Ctrl+Shift+T", "Reopen the tab closed last"}});
    // Menu paths and quoted button names are written as plain characters, since section() does the
    // escaping. Ctrl+S and Ctrl+Shift+S are described under Common Shortcuts too and have to agree
    // with the entries there.
    html += section(QStringLiteral("🖍️ Annotations"),
                    {{"Highlight, Underline, Strike Out",
                      "Select text, then right-click it (choose a colour there) or press Ctrl+Alt+H, Ctrl+Alt+U or "
                      "Ctrl+Alt+S"},
                     {"Note", "Press Ctrl+Alt+N, then click on the page and type the note"},
                     {"Annotate toolbar (F6)", "View > Annotation Toolbar: the markups, Note, Free Text (drag a box, "
                                               "then type), Freehand (draw with the mouse or a pen), Rectangle and "
                                               "Ellipse (drag), each with its colours in the button's menu; Esc puts "
                                               "the tool away"},
                     {"Edit", "Click an annotation to select it, drag it to move it or its handles to resize it; "
                              "right-click it for colour, opacity, its text and Delete; double-click a note to edit "
                              "it; Delete deletes; rest the pointer on a note to read it"},
                     {"Undo / Redo", "Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y"},
                     {"List them", "The sidebar's Annotations tab lists every annotation by page; choose a type to "
                                   "list only those, click one to go there"},
                     {"Keep them", "\"Save\" (Ctrl+S) adds them to the file; \"Save As...\" (Ctrl+Shift+S) writes a "
                                   "copy. The title shows * while changes are unsaved; they print with the document "
                                   "unless \"Print annotations\" is cleared in the print dialog"}});
    // Ctrl+C has two meanings depending on the selection, and the second refers to "Copy Page", an
    // entry of the PDF Tools section; renaming it there means renaming it here.
    html += section(QStringLiteral("✂️ Text and Links"),
                    {{"Select Text", "Drag over it (across pages too; held past the view's edge it scrolls on), double "
                                     "click a word, triple click a line, Shift+click to extend"},
                     {"Ctrl+C", "Copies the selected text, words broken at a line's end joined; with nothing selected, "
                                "the page image (Copy Page)"},
                     {"Middle-click Paste", "On Linux the selected text is also the primary selection"},
                     {"Link Preview", "Rest the pointer on a link into the document to see where it goes; click to go "
                                      "there"}});
    // The escaped quotes around "vii" and "A-3" are C++ escapes; in the page source they become
    // "&quot;".
    html += section(QStringLiteral("🎨 View Settings"),
                    {{"Night Mode", "Enable in View menu to protect eyes"},
                     {"Page Colours", "View > Page Colours: Normal, Dark (keep colours), Sepia or Custom (paper and "
                                      "ink in Settings); images stay as they are unless that option is off"},
                     {"Page Layout", "View > Page Layout: Two Pages, Two Pages with Cover (the first page alone), "
                                     "Right to Left; keys turn a spread at a time"},
                     {"Fit Width", "Automatically adjust page width to window, again whenever the window, the "
                                   "page or its turn changes, until you zoom by hand (the status bar shows the mode)"},
                     {"Fit Page", "Automatically adjust page size to window, kept the same way"},
                     {"Trim Margins", "View > Trim Margins: Fit Width and Fit Page leave the pages' margins out"},
                     {"Page Labels", "Where the file labels its pages (\"vii\", \"A-3\"), the page field shows "
                                     "and takes the labels; a number goes to the page so labelled"},
                     {"Rotate View", "Supports left/right page rotation"},
                     {"Zoom Control", "Use slider or buttons to adjust zoom"}});
    // The last list made by section(); the block after it needs real links, which section() would
    // escape into visible tags.
    html += section(QStringLiteral("🔧 PDF Tools"),
                    {{"Copy Page", "Copy current page to clipboard"},
                     {"Print Document", "Supports document printing and preview"},
                     {"Export as Image", "Export current page as PNG or JPEG image"},
                     {"Extract Text", "Extract text content from PDF file"},
                     {"Document Properties", "View detailed information of PDF file"},
                     {"Install PDF Module", "Install PDF rendering engine for better experience"},
                     {"Set as Default PDF Reader", "One-click set all PDF files to open with this software"}});
    // Escaped once and used twice each, as link target and as visible text. Escaping covers double
    // quotes as well, so a value cannot end its href attribute early.
    const QString site = OFFICIAL_SITE.toHtmlEscaped();
    const QString email = CONTACT_EMAIL.toHtmlEscaped();
    // Three values fill five places: one arg() call replaces every occurrence of a marker, so %1
    // and %3 serve both the target and the text of their links.
    html += QStringLiteral("<h3>📞 Technical Support</h3><p>If you encounter issues or need help, please contact us:</p>"
                           "<ul><li><b>Website</b>: <a href=\"%1\">%1</a></li>"
                           "<li><b>QQ Support</b>: %2</li>"
                           "<li><b>Email Support</b>: <a href=\"mailto:%3\">%3</a></li></ul>")
                .arg(site, CONTACT_QQ.toHtmlEscaped(), email);
    return html;
}

// Stacks heading, text area and button row from top to bottom. The widgets are children of the
// dialog and are deleted with it.
HelpDialog::HelpDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Help Documentation"));
    // A lower bound, not a fixed size: when the window grows, the text area takes the extra
    // height, and a page longer than the area scrolls.
    setMinimumSize(700, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);

    // This label sits outside the text area, so it stays in view while the page, which has the
    // same title in its own heading, scrolls.
    auto *heading = new QLabel(QStringLiteral("📚 %1 Help").arg(APP_NAME), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #2563EB; margin-bottom: 10px;"));
    layout->addWidget(heading);

    // A read-only text area shows links without following them.
    text_area = new QTextEdit(this);
    text_area->setReadOnly(true);
    // QTextEdit understands a subset of HTML, so the page keeps to headings, lists, bold text,
    // paragraphs and links.
    text_area->setHtml(help_html());
    layout->addWidget(text_area);

    // Close has the reject role, so the box emits rejected() for it and not accepted(); connecting
    // only the latter would leave the button without effect.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
