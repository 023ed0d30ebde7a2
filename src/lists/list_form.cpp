/*
 * Names each list form as the reader is told it; Text, and any value outside the enumeration,
 * falls through to 「テキスト」.
 */
#include "lists/list_form.h"

QString ListFormName(TListForm form)
{
    switch (form) {
    case TListForm::BooklogCsv: return QStringLiteral("ブクログのCSV");
    case TListForm::HeaderCsv: return QStringLiteral("CSV");
    case TListForm::Html: return QStringLiteral("HTML");
    case TListForm::Text: break;
    }
    return QStringLiteral("テキスト");
}
