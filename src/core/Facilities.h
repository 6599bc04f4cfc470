#pragma once

class PdfEngine;

// The optional facilities of this run, settled once at start-up before the
// entry function's first step and fixed afterwards. Tests settle their own.
struct Facilities
{
    PdfEngine *full_engine = nullptr;  // MuPDF, when its module loaded
    PdfEngine *basic_engine = nullptr; // poppler, when its module loaded
    bool print = false;
    bool tray = false;
};

void settle_facilities(const Facilities &facilities);
const Facilities &facilities();

bool FULL_ENGINE_AVAILABLE();
bool BASIC_ENGINE_AVAILABLE();
bool PRINT_AVAILABLE();
bool TRAY_AVAILABLE();
