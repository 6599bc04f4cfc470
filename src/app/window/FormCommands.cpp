// Filling in forms: the form tool over the page and the form bar above it.
#include "TarvikPDFReader.h"

#include "session/DocumentSession.h"
#include "tools/AnnotationTool.h"
#include "tools/FormBar.h"
#include "tools/FormTool.h"
#include "view/PDFView.h"

#include <QBoxLayout>

void TarvikPDFReader::create_form_commands()
{
    form_tool = new FormTool(*session, this);
    form_tool->attach();
    // Form changes are undone and redone with the annotations.
    AnnotationTool *history = annotation_tool;
    form_tool->setStepRecorder([history](std::function<bool(bool, QString *)> apply) {
        history->recordStep(std::move(apply));
    });
    // Above the page in the tab's own view, so that it goes with the tab.
    form_bar = new FormBar(*session, pdf_view);
    if (auto *layout = qobject_cast<QBoxLayout *>(pdf_view->layout()))
        layout->insertWidget(0, form_bar);
    connect(form_bar, &FormBar::highlightToggled, form_tool, &FormTool::setHighlightFields);
}
