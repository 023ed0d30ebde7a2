/*
 * Checks TDesktopNotifier against a FakeNotifications service registered on a private dbus-daemon.
 * A notice must arrive with its summary, its body and a desktop-entry hint of "quillmoor". When
 * the service is unregistered, or the bus address leads nowhere, Show has to return false and
 * Problem() has to give a reason instead of blocking.
 */
#include "cli/desktop_notifier.h"
#include "cli/fake_notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>


TEST(DesktopNotifier, ANoticeReachesTheServiceWithTheProgramsDesktopEntry)
{
    const PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notifications"));
    FakeNotifications service;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

    // The notifier gets its own connection to the private bus, separate from the one serving the
    // fake service, as a separate program would have.
    TDesktopNotifier notifier(QDBusConnection::connectToBus(bus.address(), QStringLiteral("watch")));
    EXPECT_TRUE(notifier.Show({QStringLiteral("こころ"), QStringLiteral("三鷹市立図書館: 貸出可")})) << notifier.Problem().toStdString();
    ASSERT_EQ(service.received.size(), 1);
    EXPECT_EQ(service.received.front().summary, QStringLiteral("こころ"));
    EXPECT_EQ(service.received.front().body, QStringLiteral("三鷹市立図書館: 貸出可"));
    EXPECT_EQ(service.received.front().hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("quillmoor"));

    // A bus with no notification service, and no bus at all, are told, not hung on.
    server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    // After the unregistration the bus is still reachable but nothing owns the service name.
    EXPECT_FALSE(notifier.Show({QStringLiteral("こころ"), QString()}));
    EXPECT_FALSE(notifier.Problem().isEmpty());
    TDesktopNotifier nowhere(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                           QStringLiteral("nowhere")));
    EXPECT_FALSE(nowhere.Show({QStringLiteral("こころ"), QString()}));
    // A bus that cannot be connected to gets a message naming the session bus, so it can be told
    // apart from a missing service.
    EXPECT_TRUE(nowhere.Problem().contains(QStringLiteral("セッションバス")));
}

