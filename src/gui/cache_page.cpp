/*
 * Lays out the settings page for the lookup cache and keeps its size line current. The constructor
 * places the explanation, the size label, the limit spin box and the clear button, then shows the
 * size once. The clear button goes through Clear, which empties the cache and reads the size
 * again. The spin box value is never applied here.
 */
#include "gui/cache_page.h"

#include "cache/lookup_cache.h"
#include "config/settings_keys.h"

#include <QLabel>
#include <QLocale>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TCachePage::TCachePage(TLookupCache& cache, qint32 sizeLimitMb, QWidget* parent) : QWidget(parent), cache_(cache)
{
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(
        QStringLiteral("一度調べた結果を覚えておき、次の検索では問い合わせずに表示します"
                       "（書誌情報は30日、図書館の所蔵は7日、カーリルの貸出状況は6時間）。"
                       "覚えておいた結果のセルには右上に印が付き、ツールチップに取得日が出ます。"
                       "「検索」メニューの「最新の情報を取得」(F5)は、すべて問い合わせ直します。"),
        this);
    about->setWordWrap(true);
    about->setTextFormat(Qt::PlainText);
    LabelSize = new QLabel(this);
    LabelSize->setTextFormat(Qt::PlainText);
    BtnClear = new QPushButton(QStringLiteral("キャッシュを空にする"), this);
    // Without this, Enter in the dialog could press this button and empty the cache.
    BtnClear->setAutoDefault(false);
    SpinSizeLimit = new QSpinBox(this);
    // setValue below clamps a stored limit outside this range to its nearest end.
    SpinSizeLimit->setRange(SettingsKeys::kMinCacheSizeLimitMb, SettingsKeys::kMaxCacheSizeLimitMb);
    SpinSizeLimit->setSuffix(QStringLiteral(" MB"));
    SpinSizeLimit->setValue(sizeLimitMb);
    auto* limitLabel = new QLabel(QStringLiteral("大きさの上限(&L):"), this);
    // The &L mnemonic of the caption moves the focus to the spin box.
    limitLabel->setBuddy(SpinSizeLimit);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(limitLabel);
    limitRow->addWidget(SpinSizeLimit);
    limitRow->addStretch(1);
    auto* keeping = new QLabel(QStringLiteral("上限を超えると古い結果から消します。新しさの期限を30日過ぎた結果も、"
                                              "検索の邪魔をしないよう裏で消します。"),
                               this);
    keeping->setWordWrap(true);
    keeping->setTextFormat(Qt::PlainText);
    layout->addWidget(about);
    layout->addWidget(LabelSize);
    layout->addLayout(limitRow);
    layout->addWidget(keeping);
    layout->addWidget(BtnClear, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(BtnClear, &QPushButton::clicked, this, &TCachePage::Clear);
    ShowSize();
}

void TCachePage::ShowSize()
{
    // When the cache cannot be used, the size is never read and the clear button is disabled.
    if (!cache_.IsUsable()) {
        LabelSize->setText(QStringLiteral("キャッシュは使えない状態です。"));
        BtnClear->setEnabled(false);
        return;
    }
    // The size is formatted with the system locale's units, for example "12.3 MB".
    LabelSize->setText(QStringLiteral("キャッシュの大きさ: %1").arg(QLocale::system().formattedDataSize(cache_.SizeOnDisk())));
}

void TCachePage::Clear()
{
    cache_.Clear();
    // Read again after clearing, so the label shows what is left on disk.
    ShowSize();
}
