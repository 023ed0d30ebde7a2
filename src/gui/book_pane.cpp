/*
 * Shows the book on the grid's current row: the title and facts, other editions, each library's
 * holding, and the cover. Every signal from the grid or its table that could change the page only
 * restarts a zero-interval single-shot timer, so a burst of signals ends in one Refresh. Refresh
 * builds a TBookPaneText, fills the labels and the library list, picks a library, and then asks
 * the TCoverFetcher for the cover. The fetcher's Delivered reaches ShowCover, which drops any
 * answer for an address no longer wanted. Nothing is shown until Follow has given the pane its
 * grid and config.
 */
#include "gui/book_pane.h"

#include "calil/calil_links.h"
#include "config/app_config.h"
#include "gui/book_pane_text.h"
#include "gui/cover_picture.h"
#include "gui/grid_books.h"
#include "gui/layout_scale.h"
#include "gui/url_opener.h"
#include "results/cover_credit.h"
#include "results/lending_status.h"
#include "results/result_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The cover's box at 96 dpi: a book's proportions.
constexpr int kCoverWidth = 80;
constexpr int kCoverHeight = 112;
// Item data slot holding each library's record address. ShowText writes it; FollowLibraryChoice
// and OpenRecord read it back.
constexpr int kUrlRole = Qt::UserRole + 1;

QLabel* MakeTextLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Titles and answers come from servers: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A failure outranks any state. A state whose shelf is unknown returns an invalid QColor, which
// ShowText takes as "keep the list's default colour".
QColor HoldingColor(const TBookPaneText::THolding& holding)
{
    if (!holding.failure.isEmpty() || holding.state == TLibraryAnswer::kFailureMarker)
        return TGridBooks::kFailedTextColor;
    switch (ShelfStateOf(holding.state)) {
    case TShelfState::OnShelf: return TGridBooks::kOnShelfTextColor;
    case TShelfState::Out: return TGridBooks::kOutTextColor;
    case TShelfState::Unknown: break;
    }
    return QColor();
}

} // namespace

// The fetcher and timer are children of the pane and are destroyed with it. Clear runs here before
// Follow; with an empty cover, WantCover returns before it reads config_, which is still null.
TBookPane::TBookPane(QWidget* parent)
    : QWidget(parent),
      fetcher_(new TCoverFetcher(DefaultCoverFolder(), this)),
      refreshTimer_(new QTimer(this))
{
    refreshTimer_->setSingleShot(true);
    // With interval 0, start() restarts a timer already pending, so several signals handled in one
    // event-loop pass cause a single Refresh.
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &TBookPane::Refresh);
    connect(fetcher_, &TCoverFetcher::Delivered, this, &TBookPane::ShowCover);
    CreateLayout();
    Clear();
}

TBookPane::~TBookPane() = default;

void TBookPane::CreateLayout()
{
    const LayoutScale scale(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scale(4), scale(4), scale(4), scale(4));
    row->setSpacing(scale(8));

    auto* coverColumn = new QVBoxLayout;
    CoverImage = new QLabel(this);
    CoverImage->setFixedSize(scale(kCoverWidth), scale(kCoverHeight));
    CoverImage->setAlignment(Qt::AlignCenter);
    CoverImage->setWordWrap(true);
    CoverImage->setTextFormat(Qt::PlainText);
    CoverCredit = MakeTextLabel(this);
    CoverCredit->setFixedWidth(scale(kCoverWidth));
    QFont small = CoverCredit->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    CoverCredit->setFont(small);
    // Room for the longest credit from the start, wrapped: the pane's height
    // does not change when a cover comes.
    CoverCredit->setText(CoverCreditLine(kCoverFromNdl));
    // The height is measured while the longest credit is set and then fixed, so clearing the text
    // afterwards leaves the room reserved.
    CoverCredit->setFixedHeight(CoverCredit->heightForWidth(CoverCredit->width()));
    CoverCredit->clear();
    coverColumn->addWidget(CoverImage);
    coverColumn->addWidget(CoverCredit);
    coverColumn->addStretch(1);
    row->addLayout(coverColumn);

    // The facts and the other editions can be more than the pane's height:
    // they scroll, the cover and the libraries stay.
    auto* factPage = new QWidget;
    auto* factColumn = new QVBoxLayout(factPage);
    factColumn->setContentsMargins(0, 0, 0, 0);
    LabelTitle = MakeTextLabel(this);
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    LabelFacts = MakeTextLabel(this);
    LabelEditions = MakeTextLabel(this);
    LabelEditions->hide();
    factColumn->addWidget(LabelTitle);
    factColumn->addWidget(LabelFacts);
    factColumn->addWidget(LabelEditions);
    factColumn->addStretch(1);
    // The page follows the scroll area's width, and with no horizontal bar the labels wrap instead
    // of widening the pane.
    auto* factScroll = new QScrollArea(this);
    factScroll->setWidget(factPage);
    factScroll->setWidgetResizable(true);
    factScroll->setFrameShape(QFrame::NoFrame);
    factScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(factScroll, 1);

    auto* libraryColumn = new QVBoxLayout;
    ListLibraries = new QListWidget(this);
    ListLibraries->setSelectionMode(QAbstractItemView::SingleSelection);
    // As tall as the pane is made, not as tall as a list likes to be.
    ListLibraries->setMinimumHeight(scale(48));
    ButtonOpenRecord = new QPushButton(QStringLiteral("予約・詳細ページを開く"), this);
    ButtonOpenCalil = new QPushButton(QStringLiteral("カーリルで見る"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonOpenRecord);
    buttons->addWidget(ButtonOpenCalil);
    buttons->addStretch(1);
    libraryColumn->addWidget(ListLibraries, 1);
    libraryColumn->addLayout(buttons);
    row->addLayout(libraryColumn, 1);

    // Moving through the list only re-decides whether the record button is enabled; nothing is
    // opened until activation or the button.
    connect(ListLibraries, &QListWidget::currentRowChanged, this, &TBookPane::FollowLibraryChoice);
    connect(ListLibraries, &QListWidget::itemActivated, this, &TBookPane::OpenRecord);
    connect(ButtonOpenRecord, &QPushButton::clicked, this, &TBookPane::OpenRecord);
    connect(ButtonOpenCalil, &QPushButton::clicked, this, &TBookPane::OpenCalilPage);
}

void TBookPane::Follow(TGridBooks& grid, const TAppConfig& config)
{
    // Raw pointers are kept; every later Refresh, ChooseLibrary and WantCover reads through them.
    grid_ = &grid;
    config_ = &config;
    const TResultsTable* table = &grid.Table();
    connect(&grid, &TDrawGrid::CurrentCellChanged, this, &TBookPane::ScheduleRefresh);
    // The current row may show another book now.
    connect(&grid, &TGridBooks::ShownRowsChanged, this, [this] {
        // The record index is compared, so a reordering that leaves the same book on the current
        // row causes no refresh.
        if (grid_->RecordAt(grid_->Row()) != shownRecord_)
            ScheduleRefresh();
    });
    // Answers for other rows leave the page as it is.
    connect(table, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const qsizetype record = grid_->RecordAt(grid_->Row());
                // Inclusive bounds: a change to rows 3..5 refreshes when the current record is 3,
                // 4 or 5.
                if (record >= topLeft.row() && record <= bottomRight.row())
                    ScheduleRefresh();
            });
    connect(table, &QAbstractItemModel::headerDataChanged, this, &TBookPane::ScheduleRefresh);
    connect(table, &QAbstractItemModel::layoutChanged, this, &TBookPane::ScheduleRefresh);
    connect(table, &QAbstractItemModel::modelReset, this, &TBookPane::ScheduleRefresh);
    connect(table, &QAbstractItemModel::rowsInserted, this, &TBookPane::ScheduleRefresh);
    connect(table, &QAbstractItemModel::rowsRemoved, this, &TBookPane::ScheduleRefresh);
    connect(table, &QAbstractItemModel::columnsInserted, this, &TBookPane::ScheduleRefresh);
    connect(table, &QAbstractItemModel::columnsRemoved, this, &TBookPane::ScheduleRefresh);
    ScheduleRefresh();
}

void TBookPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ScheduleRefresh();
}

void TBookPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nobody sees the cover now: a transfer under way is given up, and the
    // next show asks again (from the folder, mostly).
    fetcher_->Cancel();
    // Resetting wanted_ matters. Otherwise the next show would find the same address already
    // wanted, return early in WantCover, and never ask again after this Cancel.
    wanted_ = {};
}

void TBookPane::ScheduleRefresh() { refreshTimer_->start(); }

const TBookData* TBookPane::CurrentBook() const
{
    if (grid_ == nullptr)
        return nullptr;
    const TResultsTable& table = grid_->Table();
    const qsizetype record = grid_->RecordAt(grid_->Row());
    // Covers both no grid yet and a current row that maps to no record.
    if (record < 0 || record >= table.RecordCount())
        return nullptr;
    return &table.BookAt(record);
}

void TBookPane::Refresh()
{
    // A hidden pane does no work; showEvent schedules the refresh again when it appears.
    if (!isVisible())
        return;
    const TBookData* book = CurrentBook();
    // Kept for the ShownRowsChanged handler, which compares it with the row's record; -1 when no
    // book is shown.
    shownRecord_ = book != nullptr ? grid_->RecordAt(grid_->Row()) : -1;
    if (book == nullptr) {
        Clear();
        return;
    }
    const TBookPaneText text =
        BookPaneTextOf(*book, grid_->Table().LibraryNames(), grid_->Table().EditionsAt(shownRecord_));
    ShowText(text);
    ChooseLibrary(text);
    calilPage_ = CalilBookUrl(book->GetNormalizedIsbn());
    ButtonOpenCalil->setEnabled(IsBrowsableUrl(calilPage_));
    // The cover is asked for last, after the text is in place, because its answer arrives later
    // through ShowCover.
    WantCover(CoverAddressOf(*book, config_->GetEndpoints()));
}

void TBookPane::Clear()
{
    LabelTitle->clear();
    LabelFacts->clear();
    LabelEditions->clear();
    LabelEditions->hide();
    ListLibraries->clear();
    calilPage_.clear();
    ButtonOpenRecord->setEnabled(false);
    ButtonOpenCalil->setEnabled(false);
    WantCover({});
}

void TBookPane::ShowText(const TBookPaneText& text)
{
    LabelTitle->setText(text.title);
    QStringList facts;
    for (const TBookPaneText::TFact& fact : text.facts)
        facts.append(fact.caption + QStringLiteral(": ") + fact.value);
    LabelFacts->setText(facts.join(u'\n'));
    // Hidden rather than just emptied, so the caption takes no room for a book without other
    // editions.
    if (text.editions.isEmpty()) {
        LabelEditions->clear();
        LabelEditions->hide();
    } else {
        LabelEditions->setText((QStringList{kEditionsCaption} + text.editions).join(u'\n'));
        LabelEditions->show();
    }

    // Refilling the list would otherwise send currentRowChanged for every change. ChooseLibrary
    // sets the row and follows the choice once afterwards.
    const QSignalBlocker quiet(ListLibraries);
    ListLibraries->clear();
    for (const TBookPaneText::THolding& holding : text.holdings) {
        QString line = holding.library + QStringLiteral(": ") + holding.state;
        if (!holding.buildings.isEmpty())
            line += QStringLiteral("（") + holding.buildings + QStringLiteral("）");
        auto* item = new QListWidgetItem(line, ListLibraries);
        item->setData(kUrlRole, holding.url);
        // A failure message is shown in preference to the address.
        if (!holding.failure.isEmpty())
            item->setToolTip(holding.failure);
        else if (!holding.url.isEmpty())
            item->setToolTip(holding.url);
        if (const QColor color = HoldingColor(holding); color.isValid())
            item->setForeground(color);
    }
}

void TBookPane::ChooseLibrary(const TBookPaneText& text)
{
    // The library whose cell is current in the grid; else the first that
    // holds the book.
    int chosen = grid_->Col() - grid_->Table().FirstLibraryColumn();
    if (chosen < 0 || chosen >= text.holdings.size()) {
        chosen = 0;
        for (qsizetype i = 0; i < text.holdings.size(); ++i) {
            if (!text.holdings[i].url.isEmpty()) {
                chosen = int(i);
                break;
            }
        }
    }
    {
        const QSignalBlocker quiet(ListLibraries);
        // -1 leaves no item current when there are no holdings, so the record button ends up
        // disabled.
        ListLibraries->setCurrentRow(text.holdings.isEmpty() ? -1 : chosen);
    }
    // Called directly, because the blocker kept the list from sending currentRowChanged.
    FollowLibraryChoice();
}

void TBookPane::FollowLibraryChoice()
{
    const QListWidgetItem* item = ListLibraries->currentItem();
    ButtonOpenRecord->setEnabled(item != nullptr && IsBrowsableUrl(item->data(kUrlRole).toString()));
}

void TBookPane::OpenRecord()
{
    if (const QListWidgetItem* item = ListLibraries->currentItem())
        OpenUrlInBrowser(item->data(kUrlRole).toString());
}

void TBookPane::OpenCalilPage() { OpenUrlInBrowser(calilPage_); }

void TBookPane::WantCover(const TCoverAddress& cover)
{
    // Only a repeated non-empty address is skipped; an empty one always goes on, so the labels
    // clear and any transfer is cancelled.
    if (cover == wanted_ && !cover.IsEmpty())
        return; // asked already, or shown
    wanted_ = cover;
    CoverImage->clear();
    CoverCredit->clear();
    if (cover.IsEmpty()) {
        fetcher_->Cancel();
        return;
    }
    // The placeholder text stays until ShowCover replaces it with the picture or clears it.
    CoverImage->setText(kCoverComing);
    fetcher_->Request(cover.url, config_->GetProxySettings());
}

void TBookPane::ShowCover(const QString& url, const QByteArray& bytes)
{
    // Delivered may still carry an earlier address; only the one currently wanted is shown.
    if (url != wanted_.url)
        return;
    const QImage picture = CoverPictureOf(bytes, CoverImage->size());
    CoverImage->clear();
    // No usable picture (empty bytes or undecodable data) leaves both the image and the credit
    // blank.
    if (picture.isNull()) {
        CoverCredit->clear();
        return;
    }
    CoverImage->setPixmap(QPixmap::fromImage(picture));
    // The credit names the source of the wanted address, so it is set only once a picture is
    // actually shown.
    CoverCredit->setText(CoverCreditLine(wanted_.source));
}
