#pragma once

#include <QString>

// The daily watch's systemd user timer, asked about and switched through
// `systemctl --user`, as the reader would in a terminal. Where no user
// systemd runs (a container, another init), it says so instead.
class TWatchTimer final
{
public:
    static inline const QString kUnit = QStringLiteral("quillmoor-watch.timer");
    // How long systemctl may take before it counts as not there.
    static constexpr int kTimeoutMs = 10'000;

    enum class TState { Enabled, Disabled, Unavailable };

    // `systemctl` names the program (tests give a stand-in).
    explicit TWatchTimer(QString systemctl = QStringLiteral("systemctl"));

    TState State();
    // Enables and starts, or disables and stops, the timer; false when that
    // failed, with Problem() telling why.
    bool SetEnabled(bool enabled);
    // What systemctl said when it could not do what was asked.
    QString Problem() const { return problem_; }

private:
    // Runs systemctl --user with these arguments; its exit code, -1 when it
    // could not run; what it printed on standard output goes to `output`.
    int Run(const QStringList& arguments, QString& output);

    QString systemctl_;
    QString problem_;
};
