#include "PDFDocument.h"
