#pragma once

#include <QString>

// The kind of list a reader brought, as told by its content.
enum class TListForm {
    BooklogCsv, // ブクログ's export: 18 columns, no header line
    HeaderCsv,  // a CSV whose header names an ISBN or ASIN column
    Html,       // a web page
    Text,       // anything else
};

// The form's name as the reader is told it: 「ブクログのCSV」, 「CSV」, ...
QString ListFormName(TListForm form);
