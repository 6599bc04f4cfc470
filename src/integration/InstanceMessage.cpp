/*
 * Writes a request as one line of compact JSON and reads such a line back. decode() goes from
 * cheap to costly checks: size, JSON syntax, known keys, each field, and last the file on disk;
 * the first failure ends it with a reason. Both directions have to know the same keys, because
 * decode() refuses a line with a key it does not list.
 */
#include "InstanceMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <limits>

namespace {
// A JSON number that is a whole int, at least `minimum`.
std::optional<int> wholeNumber(const QJsonValue &value, int minimum)
{
    // A number in quotes, such as "3", is refused and not converted.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Fractions fail the round trip: 2.5 becomes 2, which differs from 2.5, while 3.0 passes.
    if (number != double(qint64(number)) || number < minimum || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

// An absolute path without NULs; Qt's own form.
std::optional<QString> absolutePath(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString path = value.toString();
    // A relative path would be resolved against this process's working folder, which need not be
    // the sender's.
    if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return std::nullopt;
    // Works on the text alone: "/a/../b/x.pdf" becomes "/b/x.pdf", and symbolic links are not
    // resolved.
    return QDir::cleanPath(path);
}

// Lets decode() set the reason and return null in one statement; callers may pass a null `why`.
std::optional<InstanceMessage> refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}
} // namespace

QByteArray InstanceMessage::encode() const
{
    // Unset fields are left out and not written as null, which decode() would refuse as a wrong
    // type.
    QJsonObject object{{QStringLiteral("file"), file}};
    if (page)
        object.insert(QStringLiteral("page"), *page);
    if (destination)
        object.insert(QStringLiteral("dest"), *destination);
    if (source_place) {
        object.insert(QStringLiteral("synctex"),
                      QJsonObject{{QStringLiteral("line"), source_place->line},
                                  {QStringLiteral("column"), source_place->column},
                                  {QStringLiteral("source"), source_place->source}});
    }
    // Compact output has no line breaks, and one inside a string is escaped, so the only '\n' is
    // the end mark.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<InstanceMessage> InstanceMessage::decode(const QByteArray &line, QString *why)
{
    if (line.size() > MAX_BYTES)
        return refuse(why, QStringLiteral("longer than %1 bytes").arg(MAX_BYTES));
    QJsonParseError error;
    // A syntax error gives a null document, which the isObject() test catches.
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (!document.isObject())
        return refuse(why, QStringLiteral("not a request"));
    const QJsonObject object = document.object();
    for (const QString &key : object.keys()) {
        if (key != QLatin1String("file") && key != QLatin1String("page") && key != QLatin1String("dest")
            && key != QLatin1String("synctex"))
            return refuse(why, QStringLiteral("unknown field"));
    }
    InstanceMessage message;
    const std::optional<QString> file = absolutePath(object.value(QStringLiteral("file")));
    if (!file)
        return refuse(why, QStringLiteral("no absolute file path"));
    message.file = *file;
    if (object.contains(QStringLiteral("page"))) {
        // Zero and negative pages pass; the lower bound leaves out just the smallest int, the one
        // value whose negation does not fit.
        message.page = wholeNumber(object.value(QStringLiteral("page")), std::numeric_limits<int>::min() + 1);
        if (!message.page)
            return refuse(why, QStringLiteral("the page is not a whole number"));
    }
    if (object.contains(QStringLiteral("dest"))) {
        const QJsonValue name = object.value(QStringLiteral("dest"));
        if (!name.isString() || name.toString().size() > MAX_NAME || name.toString().contains(QChar(0)))
            return refuse(why, QStringLiteral("the destination is not a name"));
        message.destination = name.toString();
    }
    if (object.contains(QStringLiteral("synctex"))) {
        // Anything but an object turns into an empty one here, so its missing fields get it
        // refused below.
        const QJsonObject place = object.value(QStringLiteral("synctex")).toObject();
        const std::optional<int> place_line = wholeNumber(place.value(QStringLiteral("line")), 1);
        const std::optional<int> column = wholeNumber(place.value(QStringLiteral("column")), 0);
        const std::optional<QString> source = absolutePath(place.value(QStringLiteral("source")));
        if (!place_line || !column || !source || place.size() != 3)
            return refuse(why, QStringLiteral("the source place is not a line, column and path"));
        message.source_place = SourcePlace{*place_line, *column, *source};
    }
    if (!QFileInfo(message.file).isFile())
        return refuse(why, QStringLiteral("no file at %1").arg(message.file));
    return message;
}
