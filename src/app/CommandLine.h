#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's own command line: --help, --version, --page, --dest,
// --new-window, --synctex-forward and an optional PDF, given as a path or as
// a file:// URL (as file managers pass it), either of which may end in
// "#page=N" or "#nameddest=NAME" (NAME percent-encoded where it must be).
// Qt's standard options are taken out by the application object beforehand.
class CommandLine
{
public:
    enum class Action { Start, ShowHelp, ShowVersion, Refuse };

    struct Request
    {
        Action action = Action::Start;
        // Start: the PDF to open, absolute; empty when none was given.
        QString file;
        // Start: the page to open it at (1-based, maybe outside the document).
        std::optional<int> page;
        // Start: the named destination to open it at (maybe not in the file).
        std::optional<QString> destination;
        // Start: further files named after the first; one window shows one
        // document, so they are not opened.
        QStringList other_files;
        // Start: a separate reader even when one runs already.
        bool new_window = false;
        // Start: "--synctex-forward LINE:COLUMN:SOURCE", the source absolute.
        struct SourcePlace
        {
            int line = 0;
            int column = 0;
            QString source;
        };
        std::optional<SourcePlace> synctex_forward;
        // Refuse: why, e.g. "Unknown option 'x'."
        QString error;
    };

    static constexpr int REFUSED_EXIT_STATUS = 2;

    // `arguments` starts with the program name. Only the first file
    // argument is opened; the others are kept in `other_files`.
    static Request parse(const QStringList &arguments);

    // Writes what a non-Start request asks for (help or version on standard
    // output, the refusal on standard error) and returns the exit status.
    static int answer(const Request &request);

    static QString helpText();
    static QString versionText();

    // A path (relative to the current folder) or a file:// URL, made an
    // absolute path; a "#page=N" after it is not part of the file.
    static QString fileFromArgument(const QString &argument);

    struct FileArgument
    {
        QString file;      // absolute
        QString page_text; // what "#page=" said; null without it
        QString destination; // what "#nameddest=" said, decoded; null without it
    };
    // A file argument and the page or destination it names. A path is only
    // read as "file#page=N" or "file#nameddest=NAME" when no file of the
    // whole name exists.
    static FileArgument splitFileArgument(const QString &argument);

    // "LINE:COLUMN:SOURCE" (COLUMN may be empty or negative: no column);
    // null when it does not read so. SOURCE may itself hold colons.
    static std::optional<Request::SourcePlace> source_place(const QString &text);

    static QStringList arguments(int argc, char **argv);

    // The list without Qt's own options ("-platform offscreen", "-reverse",
    // "--style=Fusion", ...), as the application object would leave it, for
    // a reading of the command line before that object exists.
    static QStringList withoutQtOptions(const QStringList &arguments);
    // The value of Qt's option `name` ("platform", "display"): null when
    // the option is not given.
    static QString qtOptionValue(const QStringList &arguments, const QString &name);
};

inline const QString PROGRAM_NAME = QStringLiteral("merolin-pdf-reader");
