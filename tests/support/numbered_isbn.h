#pragma once

#include <QString>

// The ISBN-10 numbered `number` (up to 99,999,999) in the Japanese group,
// with its check digit: as many distinct valid ISBNs as a test needs.
inline QString NumberedIsbn(int number)
{
    const QString body = QStringLiteral("4%1").arg(number, 8, 10, QChar(u'0'));
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * body[i].digitValue();
    const int check = (11 - sum % 11) % 11;
    return body + (check == 10 ? QChar(u'X') : QChar(u'0' + check));
}
