#pragma once

#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TarvikPDFReader;

// What each test of the main window starts from: a temporary folder, an
// empty settings store, a recorder answering every box (so none can block),
// and room for the window under test. Tests call setUp() from init() and
// tearDown() from cleanup().
class WindowTestFixture
{
public:
    WindowTestFixture();
    ~WindowTestFixture();

    bool setUp();
    void tearDown();

    QString path(const QString &name) const;
    // A new window in `mode`, replacing the previous one.
    TarvikPDFReader &newWindow(EngineMode mode = EngineMode::Virtual);

protected:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TarvikPDFReader> window;
    std::unique_ptr<PromptRecorder> prompts;
};
