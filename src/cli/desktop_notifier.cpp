/*
 * Sends notices one at a time to the freedesktop notification service with a D-Bus method call,
 * and waits for the reply without blocking the thread. Show builds the Notify call, sends it
 * asynchronously, and runs a local event loop until the reply arrives or a guard timer fires. Any
 * failure leaves a message in problem_ and makes Show return false.
 */
#include "cli/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

TDesktopNotifier::TDesktopNotifier() : connection_(QDBusConnection::sessionBus()) {}

TDesktopNotifier::TDesktopNotifier(QDBusConnection connection) : connection_(std::move(connection)) {}

bool TDesktopNotifier::Show(const TNoticeText& notice)
{
    if (!connection_.isConnected()) {
        problem_ = QStringLiteral("デスクトップの通知を送れません（セッションバスがありません）");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry}};
    // Notify's arguments in the specification's order: application name, replaces-id 0 for a new
    // notice, icon, summary, body, actions, hints, and an expiry of -1 for the server's default.
    call << QStringLiteral("Quillmoor") << quint32(0) << kDesktopEntry << notice.summary << notice.body
         << QStringList{QStringLiteral("default"), QStringLiteral("開く")} << hints << qint32(-1);
    // Waited for in an event loop rather than blocked on: a service served
    // by this same thread (as in tests) must still get to answer.
    QDBusPendingCallWatcher watcher(connection_.asyncCall(call, kReplyTimeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // The guard fires 500 ms after the call's own timeout, so normally the D-Bus timeout ends
        // the call first and the reply carries an error.
        QTimer::singleShot(kReplyTimeoutMs + 500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QDBusPendingReply<quint32> reply = watcher;
    if (!reply.isFinished() || reply.isError()) {
        problem_ = QStringLiteral("デスクトップの通知を送れませんでした: %1")
                       .arg(reply.isFinished() ? reply.error().message() : QStringLiteral("応答がありません"));
        return false;
    }
    return true;
}
