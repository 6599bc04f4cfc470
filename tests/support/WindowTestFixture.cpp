/*
 * Gives each window test a fresh folder, prompt recorder and cleared settings; setUp must run
 * before path, which dereferences the folder.
 */
#include "WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"

#include <QSettings>

// Defined here because unique_ptr needs the complete TarvikPDFReader to delete it, and the header
// only declares it.
WindowTestFixture::WindowTestFixture() = default;
WindowTestFixture::~WindowTestFixture() = default;

bool WindowTestFixture::setUp()
{
    dir = std::make_unique<QTemporaryDir>();
    prompts = std::make_unique<PromptRecorder>();
    QSettings settings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader"));
    settings.clear();
    settings.sync();
    return dir->isValid();
}

void WindowTestFixture::tearDown()
{
    window.reset();
    prompts.reset();
    dir.reset();
}

QString WindowTestFixture::path(const QString &name) const
{
    return dir->filePath(name);
}

TarvikPDFReader &WindowTestFixture::newWindow(EngineMode mode)
{
    // Destroyed first, so that no live window sees the facilities change.
    window.reset();
    useEngineMode(mode);
    window = std::make_unique<TarvikPDFReader>();
    return *window;
}
