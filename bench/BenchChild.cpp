/*
 * Runs one measurement in its own process and hands the outcome back as a compact JSON file. The
 * engine modules are settled first, then the mode picks the bench whose result becomes the JSON
 * object. Failures travel the same way, under the key "error", so that BenchRunner::runChild,
 * which reads the file, can pass on the reason.
 */
#include "BenchChild.h"

#include "CancelLatencyBench.h"
#include "PageTurnBench.h"
#include "ReaderBench.h"
#include "core/EngineModuleLoader.h"
#include "core/Facilities.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString optionValue(const QStringList &arguments, const QString &name)
{
    const qsizetype index = arguments.indexOf(name);
    // An option given last without a value yields an empty string, as does a missing one; toInt()
    // in run() then turns either into 0.
    return index >= 0 ? arguments.value(index + 1) : QString();
}

QJsonObject cancelToJson(const CancelLatency &latency)
{
    return {{QStringLiteral("error"), latency.error},
            {QStringLiteral("settle_ms"), latency.settle_ms},
            {QStringLiteral("lock_free_ms"), latency.lock_free_ms},
            {QStringLiteral("close_ms"), latency.close_ms},
            {QStringLiteral("delivered"), latency.delivered}};
}
} // namespace

bool BenchChild::settleFullEngine(QString *error)
{
    const EngineModuleLoader loader(EngineModuleLoader::defaultSearchFolders());
    Facilities settled;
    settled.full_engine = loader.load(FULL_ENGINE_MODULE);
    settled.basic_engine = loader.load(BASIC_ENGINE_MODULE);
    settle_facilities(settled);
    // Only the full engine is required; a basic engine that did not load is not reported here.
    if (!settled.full_engine)
        *error = QStringLiteral("the full engine module (%1) did not load").arg(FULL_ENGINE_MODULE);
    return settled.full_engine != nullptr;
}

int BenchChild::run(const QStringList &arguments)
{
    const QString mode = arguments.value(0);
    const QString path = arguments.value(1);
    const QString resultPath = optionValue(arguments, QStringLiteral("--result"));
    QJsonObject result;
    QString error;
    if (!settleFullEngine(&error)) {
        result = {{QStringLiteral("error"), error}};
    } else if (mode == QLatin1String("reader")) {
        result = ReaderBench::measure(path).toJson();
    } else if (mode == QLatin1String("pages")) {
        ReaderBench::writePages(path, optionValue(arguments, QStringLiteral("--out")), &error);
        result = {{QStringLiteral("error"), error}};
    } else if (mode == QLatin1String("view")) {
        result = PageTurnBench::measure(path, optionValue(arguments, QStringLiteral("--pages")).toInt(),
                                        optionValue(arguments, QStringLiteral("--uncached")).toInt())
                     .toJson();
    } else if (mode == QLatin1String("cancel")) {
        result = cancelToJson(CancelLatencyBench::measure(path, optionValue(arguments, QStringLiteral("--settle")).toInt()));
    } else {
        result = {{QStringLiteral("error"), QStringLiteral("unknown mode %1").arg(mode)}};
    }
    QFile file(resultPath);
    // Without the file the result cannot be passed on, hence an exit code of its own: 2 here, 1
    // for a result that carries an error, 0 otherwise.
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QJsonDocument(result).toJson(QJsonDocument::Compact));
    return result.value(QStringLiteral("error")).toString().isEmpty() ? 0 : 1;
}
