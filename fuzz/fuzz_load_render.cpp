// Analyse, load and render page 1 in one engine mode, chosen by the first
// byte (full, basic or virtual); the second byte picks the zoom. The rest
// is the file.
#include "FuzzEngines.h"
#include "FuzzInput.h"

#include "document/PDFDocument.h"
#include "document/PDFRenderWorker.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <memory>

namespace {
Facilities g_modes[3];

void loadEngines()
{
    FuzzEngines::load();
    g_modes[0] = FuzzEngines::full();
    g_modes[1] = FuzzEngines::basic();
    g_modes[2] = Facilities{};
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    loadEngines();
    FuzzInput::silenceConsoleLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return -1;
    settle_facilities(g_modes[data[0] % 3]);
    // 0.1 to 1.0: small rasters keep the run fast; scaling is exercised all the same.
    const double zoom = 0.1 + (data[1] % 10) / 10.0;
    const QString path = FuzzInput::write(data + 2, size - 2);

    PDFDocument document;
    if (!document.load(path))
        return 0;
    auto worker = std::make_shared<PDFRenderWorker>(&document, 1, zoom);
    int delivered = 0;
    QObject::connect(worker->signals, &PDFRenderSignals::render_finished, worker->signals,
                     [&](const QImage &image, int page) {
                         if (image.isNull() || page != 1)
                             std::abort();
                         ++delivered;
                     });
    // Run here rather than on a pool: the signal is then delivered directly.
    document.add_worker(worker);
    worker->run();
    // Every loaded document gives page 1 exactly once: raster, placeholder or error page.
    if (delivered != 1)
        std::abort();
    document.close();
    return 0;
}
