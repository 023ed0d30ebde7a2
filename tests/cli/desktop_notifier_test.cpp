#include "cli/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// The desktop's notification service as a test runs it on a bus of its own.
class FakeNotifications final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice
    {
        QString appName, summary, body;
        QVariantMap hints;
    };
    QList<Notice> received;

public Q_SLOTS:
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        received.append({appName, summary, body, hints});
        return uint(received.size());
    }
};

// A private session bus: dbus-daemon started for the test, stopped after it.
class PrivateBus final
{
public:
    PrivateBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

} // namespace

TEST(DesktopNotifier, ANoticeReachesTheServiceWithTheProgramsDesktopEntry)
{
    const PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notifications"));
    FakeNotifications service;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

    TDesktopNotifier notifier(QDBusConnection::connectToBus(bus.address(), QStringLiteral("watch")));
    EXPECT_TRUE(notifier.Show({QStringLiteral("こころ"), QStringLiteral("三鷹市立図書館: 貸出可")})) << notifier.Problem().toStdString();
    ASSERT_EQ(service.received.size(), 1);
    EXPECT_EQ(service.received.front().summary, QStringLiteral("こころ"));
    EXPECT_EQ(service.received.front().body, QStringLiteral("三鷹市立図書館: 貸出可"));
    EXPECT_EQ(service.received.front().hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("quillmoor"));

    // A bus with no notification service, and no bus at all, are told, not hung on.
    server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_FALSE(notifier.Show({QStringLiteral("こころ"), QString()}));
    EXPECT_FALSE(notifier.Problem().isEmpty());
    TDesktopNotifier nowhere(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                           QStringLiteral("nowhere")));
    EXPECT_FALSE(nowhere.Show({QStringLiteral("こころ"), QString()}));
    EXPECT_TRUE(nowhere.Problem().contains(QStringLiteral("セッションバス")));
}

#include "desktop_notifier_test.moc"
