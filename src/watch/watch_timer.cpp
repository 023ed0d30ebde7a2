/*
 * Asks systemd about the watch timer and switches it by running `systemctl --user` as a child
 * process. Run does the work for both public calls: it waits up to kTimeoutMs for the program to
 * start and again for it to finish, and hands back its standard output. It leaves what the program
 * wrote to standard error in problem_, or its standard output when that was empty, so every call
 * replaces the last Problem().
 */
#include "watch/watch_timer.h"

#include <QProcess>

TWatchTimer::TWatchTimer(QString systemctl) : systemctl_(std::move(systemctl)) {}

int TWatchTimer::Run(const QStringList& arguments, QString& output)
{
    QProcess process;
    process.start(systemctl_, QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForStarted(kTimeoutMs)) {
        problem_ = QStringLiteral("systemctl を起動できません: %1").arg(process.errorString());
        return -1;
    }
    if (!process.waitForFinished(kTimeoutMs)) {
        // A run past the timeout is killed and given a second to end, so the QProcess is not
        // destroyed with the program still running.
        process.kill();
        process.waitForFinished(1000);
        problem_ = QStringLiteral("systemctl が応答しません");
        return -1;
    }
    output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    problem_ = errors.isEmpty() ? output : errors;
    // A crash gives -1 like a failed start, so SetEnabled counts only a normal exit with code 0 as
    // success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TWatchTimer::TState TWatchTimer::State()
{
    QString output;
    Run({QStringLiteral("is-enabled"), kUnit}, output);
    // is-enabled prints the state also when it exits 1 for "disabled"; a
    // missing user manager or unit prints nothing there.
    if (output == QStringLiteral("enabled"))
        return TState::Enabled;
    if (output == QStringLiteral("disabled"))
        return TState::Disabled;
    if (problem_.isEmpty())
        problem_ = QStringLiteral("systemd のユーザーサービスが使えません");
    return TState::Unavailable;
}

bool TWatchTimer::SetEnabled(bool enabled)
{
    QString output;
    return Run({enabled ? QStringLiteral("enable") : QStringLiteral("disable"), QStringLiteral("--now"), kUnit},
               output)
           == 0;
}
