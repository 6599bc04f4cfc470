#include "PDFRenderWorker.h"
