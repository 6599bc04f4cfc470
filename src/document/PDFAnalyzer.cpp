#include "PDFAnalyzer.h"
