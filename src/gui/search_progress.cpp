/*
 * Shows a running search's delivered and expected answer counts as a label and a bar, with redraws
 * throttled. SetProgress stores the newest pair as pending and draws it at once only on a new
 * total or when the frame timer is idle. ShowPending restarts that single-shot 16 ms timer after
 * every draw, and the timer's handler draws whatever arrived meanwhile. SetSearching draws any
 * pending count before hiding.
 */
#include "gui/search_progress.h"

#include "gui/layout_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

TSearchProgress::TSearchProgress(QWidget* parent)
    : QWidget(parent), count_(new QLabel(this)), bar_(new QProgressBar(this))
{
    const LayoutScale scale(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scale(6));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar_->setTextVisible(false);
    bar_->setFixedWidth(scale(120));
    bar_->setMaximumHeight(scale(14));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(count_);
    layout->addWidget(bar_);
    frame_.setSingleShot(true);
    frame_.setInterval(16);
    // The timer fires once per draw. With nothing pending it stays stopped, so the next
    // SetProgress draws at once.
    connect(&frame_, &QTimer::timeout, this, [this] {
        if (hasPending_)
            ShowPending();
    });
    // Draws 0/0 straight away: the timer is idle, so the label is never blank.
    SetProgress(0, 0);
    hide();
}

void TSearchProgress::SetProgress(int delivered, int expected)
{
    expected = std::max(expected, 0);
    // A delivered count of 7 against 5 expected shows 5/5, and a negative expected count becomes
    // 0, giving 0/0.
    delivered = std::clamp(delivered, 0, expected);
    const bool newTotal = expected != pendingExpected_;
    pendingDelivered_ = delivered;
    pendingExpected_ = expected;
    hasPending_ = true;
    // For example, 3/10 then 4/10 within 16 ms: the first draws and starts the timer, the second
    // only stores, and the timeout draws 4/10.
    if (newTotal || !frame_.isActive())
        ShowPending();
}

void TSearchProgress::SetSearching(bool searching)
{
    if (!searching && hasPending_)
        ShowPending();
    setVisible(searching);
}

void TSearchProgress::ShowPending()
{
    hasPending_ = false;
    count_->setText(QStringLiteral("%1/%2").arg(pendingDelivered_).arg(pendingExpected_));
    // An empty bar, not a busy one, while nothing is expected.
    bar_->setRange(0, std::max(pendingExpected_, 1));
    bar_->setValue(pendingDelivered_);
    frame_.start();
}

QString TSearchProgress::CountText() const { return count_->text(); }

int TSearchProgress::BarValue() const { return bar_->value(); }

int TSearchProgress::BarMaximum() const { return bar_->maximum(); }
