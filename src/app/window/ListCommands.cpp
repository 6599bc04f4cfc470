// The sidebar's lists of every search hit and every annotation.
#include "TarvikPDFReader.h"

#include "navigation/ReaderLists.h"
#include "tools/AnnotationTool.h"
#include "tools/FindDialog.h"
#include "tools/OpenDocumentCheck.h"

#include <QCheckBox>
#include <QLineEdit>

void TarvikPDFReader::create_lists()
{
    lists = new ReaderLists(*session, navigation, text_overlay, this);
    connect(lists, &ReaderLists::hitChosen, this,
            [this](const QString &query, const TextSearchOptions &options, int page, int hit_index) {
                open_find_dialog()->continueFrom(query, options, page, hit_index);
            });
    connect(annotation_tool, &AnnotationTool::annotationsChanged, lists, &ReaderLists::annotations_changed);
}

void TarvikPDFReader::release_lists()
{
    delete lists;
    lists = nullptr;
}

// The hits of the find dialog's query (or the last one) in the sidebar.
void TarvikPDFReader::find_all()
{
    if (!require_open_document(*session, this))
        return;
    if (find_dialog)
        lists->show_search(find_dialog->find_input->text(),
                           TextSearchOptions{find_dialog->case_sensitive_check->isChecked(),
                                             find_dialog->whole_word_check->isChecked()});
    else
        lists->show_search(FindDialog::lastQuery(), TextSearchOptions{});
}
