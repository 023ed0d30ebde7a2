/*
 * Builds the error types, keeping the message as given plus a UTF-8 copy for what().
 */
#include "util/error.h"

// utf8_ is filled from message_ after the move, which holds because message_ is declared first.
QuillmoorError::QuillmoorError(QString message)
    : message_(std::move(message)), utf8_(message_.toStdString())
{
}

FileError::FileError(QString message, TAction action, QString fileName, QString reason, int errorNumber)
    : QuillmoorError(std::move(message)), action_(action), fileName_(std::move(fileName)),
      reason_(std::move(reason)), errorNumber_(errorNumber)
{
}

HttpError::HttpError(QString message, TKind kind, int status, QString retryAfter)
    : QuillmoorError(std::move(message)), kind_(kind), status_(status), retryAfter_(std::move(retryAfter))
{
}
