#pragma once

#include <QString>

#include <mupdf/fitz.h>

// How the engine's calls report a failure: the message where the caller
// asked for one, and false.
namespace MupdfFailure {

inline bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The message of the MuPDF exception just caught on `ctx`.
inline bool failWithCaught(QString *error, fz_context *ctx)
{
    return fail(error, QString::fromUtf8(fz_caught_message(ctx)));
}

} // namespace MupdfFailure
