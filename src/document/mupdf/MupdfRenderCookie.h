#pragma once

#include "core/PdfEngine.h"

#include <mupdf/fitz.h>

// MuPDF's progress/abort record for one rasterisation. Another thread may
// abort it while the render thread reads it inside MuPDF.
class MupdfRenderCookie : public PdfRenderCookie
{
public:
    MupdfRenderCookie();

    void abort() override;
    bool aborted() const;
    fz_cookie *cookie() { return &_cookie; }

private:
    fz_cookie _cookie;
};
