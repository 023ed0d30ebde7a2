/*
 * Opens the lock file beside the budget and tries for an exclusive flock about once a millisecond,
 * giving up with CalilBudgetError after kWaitMs tries.
 */
#include "calil/calil_budget_lock.h"

#include "calil/calil_budget.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TCalilBudgetLock::TCalilBudgetLock(const QString& fileName)
{
    fd_ = open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd_ < 0)
        ThrowBudgetUnkept(fileName, errno);
    struct stat opened {};
    // Anything but a regular file, such as a FIFO or a device, is refused.
    if (fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd_);
        ThrowBudgetUnkept(fileName, EINVAL);
    }
    for (int waited = 0; waited < kWaitMs; ++waited) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        // Only "held by another" and an interrupted call are waited out; any other error ends the
        // wait at once.
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        QThread::msleep(1);
    }
    const int error = errno;
    close(fd_);
    ThrowBudgetUnkept(fileName, error);
}

TCalilBudgetLock::~TCalilBudgetLock() { close(fd_); }
