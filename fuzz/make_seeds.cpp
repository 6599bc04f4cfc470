// Writes the seed corpus of the fuzz targets: small fixture PDFs, plain and
// hostile. The load-and-render target's seeds carry two leading bytes (mode
// and zoom); make_seeds writes one copy per engine mode.
#include "support/PdfFixtures.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>

#include <cstdio>

namespace {
// Builds each seed in memory, paired with the base name of its files. The locked, looping and
// counted variants are copied from described once it is complete, so each keeps its three pages
// and texts and differs in one setting.
QList<QPair<QString, QByteArray>> fixtures()
{
    FixtureOptions plain;
    FixtureOptions described;
    described.pages = 3;
    described.title = QStringLiteral("Seed (title)");
    described.author = QStringLiteral("Merolin");
    described.subject = QStringLiteral("Ünïcode subject");
    described.info_on_own_lines = false;
    FixtureOptions locked = described;
    locked.user_password = QStringLiteral("secret");
    FixtureOptions looping = described;
    looping.kids_loop = true;
    FixtureOptions counted = described;
    counted.count_text = "12>>";
    FixtureOptions busy;
    busy.busy_operations = 20;
    FixtureOptions odd;
    odd.width = 0;
    odd.height = 14400;

    // The late-header entry puts 60 spaces ahead of the document, so its header does not start at
    // byte 0.
    return {
        {QStringLiteral("plain"), makePdf(plain)},
        {QStringLiteral("described"), makePdf(described)},
        {QStringLiteral("locked"), makePdf(locked)},
        {QStringLiteral("looping"), makePdf(looping)},
        {QStringLiteral("counted"), makePdf(counted)},
        {QStringLiteral("busy"), makePdf(busy)},
        {QStringLiteral("odd-box"), makePdf(odd)},
        {QStringLiteral("truncated"), truncatedPdf(described, 40)},
        {QStringLiteral("late-header"), QByteArray(60, ' ') + makePdf(plain)},
    };
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: merolin-fuzz-seeds RAW_SCAN_DIR LOAD_RENDER_DIR\n");
        return 2;
    }
    const QDir raw(QString::fromLocal8Bit(argv[1])), render(QString::fromLocal8Bit(argv[2]));
    // mkpath() also succeeds for a folder that already exists, so the tool can be run again.
    if (!QDir().mkpath(raw.path()) || !QDir().mkpath(render.path()))
        return 1;
    for (const auto &[name, bytes] : fixtures()) {
        bool written = writeFile(raw.filePath(name + QStringLiteral(".pdf")), bytes);
        for (char mode = 0; mode < 3; ++mode) {
            // The load-and-render target takes the first byte modulo 3 as the mode and gets zoom
            // 0.1 + (9 % 10) / 10.0 = 1.0 from the second.
            const QByteArray prefixed = QByteArray(1, mode) + char(9) + bytes;
            // The &= does not short-circuit, so the remaining modes are still written after a
            // failure.
            written &= writeFile(render.filePath(QStringLiteral("%1-mode%2.pdf").arg(name).arg(int(mode))), prefixed);
        }
        if (!written)
            return 1;
    }
    return 0;
}
