#pragma once

#include "watch/announced_change.h"

#include <QDBusConnection>
#include <QString>

#include <optional>

// Shows notices through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Each carries the
// program's desktop entry, so that the desktop can bring up the window from
// it; nothing waits for a click.
class TDesktopNotifier final
{
public:
    static inline const QString kDesktopEntry = QStringLiteral("quillmoor");
    // How long a notice may take to be accepted before the run goes on.
    static constexpr int kReplyTimeoutMs = 5000;

    // Through the session bus the environment names.
    TDesktopNotifier();
    // Through this connection (a test's own bus).
    explicit TDesktopNotifier(QDBusConnection connection);

    // Shows the notice; false when it could not be, with Problem() telling
    // why (no session bus, no notification service, no answer).
    bool Show(const TNoticeText& notice);
    QString Problem() const { return problem_; }

private:
    QDBusConnection connection_;
    QString problem_;
};
