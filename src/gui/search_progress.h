#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// The progress of a running search for the right side of the status bar:
// answers delivered against answers expected, as a count and as a bar. It
// shows only while a search runs, beside the hints, never in their place.
// Answers arrive far faster than a screen can show them, so a new count is
// drawn at most once a frame; a new total and the final count show at once.
class TSearchProgress final : public QWidget
{
    Q_OBJECT

public:
    explicit TSearchProgress(QWidget* parent = nullptr);

    void SetProgress(int delivered, int expected);
    void SetSearching(bool searching);

    QString CountText() const;
    int BarValue() const;
    int BarMaximum() const;

private:
    void ShowPending();

    QLabel* count_;
    QProgressBar* bar_;
    QTimer frame_;
    int pendingDelivered_ = 0;
    int pendingExpected_ = 0;
    bool hasPending_ = false;
};
