/*
 * Shows the daily watch settings: the timer state read through systemctl, a button that switches
 * it, the watch list's book count, and the last run's time and summary. Each systemctl call runs
 * on a QThread held in asking_, and at most one runs at a time. Its result comes back through
 * shared pointers and the thread's finished signal to ShowTimer, which sets the label and
 * re-enables the button. The list and record are read once, at construction.
 */
#include "gui/watch_page.h"

#include "util/error.h"
#include "watch/watch_list.h"
#include "watch/watch_record.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

TWatchPage::TWatchPage(QString watchListPath, QString recordPath, QString systemctl, QWidget* parent)
    : QWidget(parent), watchListPath_(std::move(watchListPath)), recordPath_(std::move(recordPath)),
      systemctl_(std::move(systemctl))
{
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(QStringLiteral("見張りリスト（ファイル →「見張りリストにする」）の本を毎日調べ、"
                                            "借りられるようになった本や図書館が新しく入れた本をデスクトップの通知で知らせます。"),
                             this);
    about->setWordWrap(true);
    about->setTextFormat(Qt::PlainText);
    LabelTimer = new QLabel(QStringLiteral("毎日の見張り: 確認中…"), this);
    LabelTimer->setTextFormat(Qt::PlainText);
    LabelTimer->setWordWrap(true);
    BtnSwitch = new QPushButton(QStringLiteral("有効にする"), this);
    BtnSwitch->setAutoDefault(false);
    // Stays disabled until the first answer arrives, so a click cannot switch a state not yet
    // known.
    BtnSwitch->setEnabled(false);
    LabelList = new QLabel(this);
    LabelList->setTextFormat(Qt::PlainText);
    LabelLastRun = new QLabel(this);
    LabelLastRun->setTextFormat(Qt::PlainText);
    LabelLastRun->setWordWrap(true);
    layout->addWidget(about);
    layout->addWidget(LabelTimer);
    layout->addWidget(BtnSwitch, 0, Qt::AlignLeft);
    layout->addWidget(LabelList);
    layout->addWidget(LabelLastRun);
    layout->addStretch(1);
    connect(BtnSwitch, &QPushButton::clicked, this,
            [this] { AskTimer(state_ != TWatchTimer::TState::Enabled); });
    ShowLastRun();
    // nullopt only reads the state, without switching.
    AskTimer(std::nullopt);
}

TWatchPage::~TWatchPage()
{
    // The dialog may close while systemctl is still asked: the answer then
    // has nowhere to go, and the thread is waited for (systemctl's own
    // timeout bounds it).
    if (asking_ != nullptr) {
        // Disconnecting first keeps the finished handler from touching a page being destroyed.
        asking_->disconnect(this);
        asking_->wait();
        delete asking_;
    }
}

void TWatchPage::AskTimer(std::optional<bool> enable)
{
    // A click while a call is under way is dropped, not queued.
    if (asking_ != nullptr)
        return;
    BtnSwitch->setEnabled(false);
    // Shared by the thread and the finished handler. The thread writes them, the page reads them
    // only after finished, and each owner keeps them alive.
    auto state = std::make_shared<TWatchTimer::TState>(TWatchTimer::TState::Unavailable);
    auto problem = std::make_shared<QString>();
    // Captures systemctl_ by value, so the thread never reads the page's members.
    asking_ = QThread::create([systemctl = systemctl_, enable, state, problem] {
        TWatchTimer timer(systemctl);
        bool switched = true;
        if (enable)
            switched = timer.SetEnabled(*enable);
        *state = timer.State();
        // A switch that failed says why, whatever the state is now.
        if (!switched || *state == TWatchTimer::TState::Unavailable)
            *problem = timer.Problem();
    });
    connect(asking_, &QThread::finished, this, [this, state, problem] {
        // deleteLater, since this handler runs from that thread object's own signal.
        asking_->deleteLater();
        asking_ = nullptr;
        ShowTimer(*state, *problem);
    });
    asking_->start();
}

void TWatchPage::ShowTimer(TWatchTimer::TState state, const QString& problem)
{
    // Remembered for the button's next click, which switches to the opposite state.
    state_ = state;
    QString text;
    switch (state) {
    case TWatchTimer::TState::Enabled: text = QStringLiteral("毎日の見張り: 有効"); break;
    case TWatchTimer::TState::Disabled: text = QStringLiteral("毎日の見張り: 無効"); break;
    case TWatchTimer::TState::Unavailable:
        text = QStringLiteral("毎日の見張り: この環境では systemd のユーザータイマーを使えません");
        break;
    }
    // A failed enable leaves the state Disabled and shows "無効" with the reason in brackets.
    if (!problem.isEmpty())
        text += QStringLiteral("（%1）").arg(problem);
    LabelTimer->setText(text);
    BtnSwitch->setText(state == TWatchTimer::TState::Enabled ? QStringLiteral("無効にする")
                                                             : QStringLiteral("有効にする"));
    BtnSwitch->setEnabled(state != TWatchTimer::TState::Unavailable);
    Q_EMIT TimerStateShown();
}

void TWatchPage::ShowLastRun()
{
    QString count;
    try {
        const qsizetype books = ReadWatchList(watchListPath_).size();
        // An empty list shows なし and three ISBNs show 3 冊; a read error shows its message instead.
        count = books == 0 ? QStringLiteral("見張りリスト: なし") : QStringLiteral("見張りリスト: %1 冊").arg(books);
    } catch (const QuillmoorError& error) {
        count = QStringLiteral("見張りリストを読めません: %1").arg(error.message());
    }
    LabelList->setText(count);
    const TWatchRecord record = LoadWatchRecord(recordPath_);
    // A null time means the record holds no run yet.
    if (record.lastRun.isNull()) {
        LabelLastRun->setText(QStringLiteral("前回の見張り: まだ一度も実行されていません"));
        return;
    }
    LabelLastRun->setText(QStringLiteral("前回の見張り: %1 — %2")
                              .arg(QLocale::system().toString(record.lastRun.toLocalTime(), QLocale::ShortFormat),
                                   record.lastSummary.isEmpty() ? QStringLiteral("終了コード %1").arg(record.lastExitStatus)
                                                                : record.lastSummary));
}
