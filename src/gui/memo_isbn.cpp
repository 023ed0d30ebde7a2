/*
 * Guards both paste checks so data without text is neither offered nor inserted.
 */
#include "gui/memo_isbn.h"

#include <QMimeData>

namespace {

bool HoldsText(const QMimeData* source)
{
    return source != nullptr && source->hasText();
}

} // namespace

TMemoIsbn::TMemoIsbn(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

bool TMemoIsbn::canInsertFromMimeData(const QMimeData* source) const
{
    // Returning false disables the paste before the base class looks at the data.
    return HoldsText(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemoIsbn::insertFromMimeData(const QMimeData* source)
{
    if (HoldsText(source))
        QPlainTextEdit::insertFromMimeData(source);
}
