#pragma once

#include "watch/watch_timer.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QThread;

// The settings dialog's page on the daily watch: whether the systemd timer
// runs it, a button that switches it, and what the last run found. The
// timer is asked off the window's thread: systemctl may take its time.
class TWatchPage final : public QWidget
{
    Q_OBJECT

public:
    TWatchPage(QString watchListPath, QString recordPath, QString systemctl = QStringLiteral("systemctl"),
               QWidget* parent = nullptr);
    ~TWatchPage() override;

    QLabel* LabelTimer;
    QPushButton* BtnSwitch;
    QLabel* LabelLastRun;
    QLabel* LabelList;

Q_SIGNALS:
    // The timer's state has been read again.
    void TimerStateShown();

private:
    // Asks systemctl on a thread of its own; `enable` first switches it.
    void AskTimer(std::optional<bool> enable);
    void ShowTimer(TWatchTimer::TState state, const QString& problem);
    void ShowLastRun();

    QString watchListPath_;
    QString recordPath_;
    QString systemctl_;
    TWatchTimer::TState state_ = TWatchTimer::TState::Unavailable;
    QThread* asking_ = nullptr;
};
