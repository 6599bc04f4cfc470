// merolin-bench: times the reader's document core against MuPDF's own
// mutool draw. Usage:
//   merolin-bench [--runs N] [--out DIR] [--cancel FILE.pdf] [--settle MS] [--mutool PROGRAM]
//                 [--view-pages N] [--uncached-turns N] FILE.pdf...
//   merolin-bench --make-inputs DIR
//   merolin-bench --search FILE.pdf [RUNS] [MUTOOL]
//   merolin-bench --navigation [RUNS]
//   merolin-bench --link-preview FILE.pdf [LINKS]
//   merolin-bench --reload [RUNS] [FILE.pdf]
//   merolin-bench --recolour FILE.pdf [RUNS]
//   merolin-bench --annotation-list [RUNS]
#include "AnnotationListBench.h"
#include "BenchChild.h"
#include "BenchInputWriter.h"
#include "BenchRunner.h"
#include "LinkPreviewBench.h"
#include "NavigationBench.h"
#include "RecolourBench.h"
#include "ReloadBench.h"
#include "SearchBench.h"

#include <QApplication>

#include <cstdio>

namespace {
// An empty list counts as failure. Otherwise the written paths go to standard output one per line,
// ready for a script to read.
int makeInputs(const QString &folder)
{
    QString error;
    const QStringList written = BenchInputWriter::writeAll(folder, &error);
    if (written.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const QString &path : written)
        std::printf("%s\n", qPrintable(path));
    return 0;
}

// Each option takes the argument after it by advancing `i`: in `--runs 5 a.pdf` the 5 is consumed
// and only a.pdf becomes a file. An option that comes last has no value, so it falls through to
// the `--` test and is refused like an unknown one. Text that is no number reads as 0, which qMax
// then lifts to the smallest count allowed.
bool parseOptions(const QStringList &arguments, BenchRunner::Options *options)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--runs") && hasValue)
            options->runs = qMax(1, arguments[++i].toInt());
        else if (argument == QLatin1String("--out") && hasValue)
            options->out_dir = arguments[++i];
        else if (argument == QLatin1String("--cancel") && hasValue)
            options->cancel_file = arguments[++i];
        else if (argument == QLatin1String("--settle") && hasValue)
            options->settle_ms = arguments[++i].toInt();
        else if (argument == QLatin1String("--view-pages") && hasValue)
            options->view_pages = qMax(2, arguments[++i].toInt());
        else if (argument == QLatin1String("--uncached-turns") && hasValue)
            options->uncached_turns = qMax(0, arguments[++i].toInt());
        else if (argument == QLatin1String("--mutool") && hasValue)
            options->mutool = arguments[++i];
        else if (argument.startsWith(QLatin1String("--")))
            return false;
        else
            options->files << argument;
    }
    // A file to cancel is work enough by itself; with neither that nor a plain file there is
    // nothing to time.
    return !options->files.isEmpty() || !options->cancel_file.isEmpty();
}
} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this must come first.
    // No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the page view needs widgets
    const QStringList arguments = app.arguments().mid(1);
    // value(0) gives an empty string when there are no arguments, so none of these tests needs a
    // size check for the mode itself.
    if (arguments.value(0) == QLatin1String("--child"))
        return BenchChild::run(arguments.mid(1));
    // Without its file the mode is not taken: `--search` alone goes on to parseOptions(), which
    // refuses it, and the usage text appears.
    if (arguments.value(0) == QLatin1String("--search") && arguments.size() >= 2)
        return SearchBench::run(arguments[1], qMax(1, arguments.value(2, QStringLiteral("3")).toInt()),
                                arguments.value(3, QStringLiteral("mutool")));
    if (arguments.value(0) == QLatin1String("--link-preview") && arguments.size() >= 2)
        return LinkPreviewBench::run(arguments[1], qMax(1, arguments.value(2, QStringLiteral("30")).toInt()));
    if (arguments.value(0) == QLatin1String("--navigation"))
        return NavigationBench::run(qMax(1, arguments.value(1, QStringLiteral("5")).toInt()));
    // Here the run count comes before the file: `--reload 5 a.pdf` runs a.pdf five times. With no
    // file the path is empty, and ReloadBench generates its own document.
    if (arguments.value(0) == QLatin1String("--reload"))
        return ReloadBench::run(arguments.value(2), qMax(1, arguments.value(1, QStringLiteral("7")).toInt()));
    if (arguments.value(0) == QLatin1String("--recolour") && arguments.size() >= 2)
        return RecolourBench::run(arguments[1], qMax(1, arguments.value(2, QStringLiteral("3")).toInt()));
    if (arguments.value(0) == QLatin1String("--annotation-list"))
        return AnnotationListBench::run(qMax(1, arguments.value(1, QStringLiteral("3")).toInt()));
    if (arguments.value(0) == QLatin1String("--make-inputs") && arguments.size() == 2)
        return makeInputs(arguments[1]);
    BenchRunner::Options options;
    if (!parseOptions(arguments, &options)) {
        std::fprintf(stderr, "usage: merolin-bench [--runs N] [--out DIR] [--cancel FILE.pdf] [--settle MS] "
                             "[--mutool PROGRAM] [--view-pages N] [--uncached-turns N] FILE.pdf...\n"
                             "       merolin-bench --make-inputs DIR\n");
        // Exit code 2 marks a wrong command line, apart from the 1 that a failed benchmark
        // returns.
        return 2;
    }
    return BenchRunner(options).run();
}
