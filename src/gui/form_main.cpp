/*
 * Builds the main window and wires its commands to the search driver, the results grid, the book
 * pane and the ISBN memo. Actions come first because buttons and menus bind to them; the layout,
 * menus and memo commands follow. Settings are loaded before the grid, the book pane and the
 * search driver, which all read them. Search buttons follow the driver's state signals through
 * FollowSearchState, and grid columns are fitted when a search ends. On destruction the driver is
 * shut down before the settings are saved, unless loading refused the settings file.
 */
#include "gui/form_main.h"

#include "cache/cache_file.h"
#include "cache/lookup_cache.h"
#include "gui/action_button.h"
#include "gui/application_title.h"
#include "gui/book_pane.h"
#include "gui/config_commands.h"
#include "gui/cursor_hour_glass.h"
#include "gui/filter_bar.h"
#include "gui/form_about_box.h"
#include "gui/grid_books.h"
#include "gui/guarded_command.h"
#include "gui/gui_search_front_end.h"
#include "gui/help_window.h"
#include "gui/layout_scale.h"
#include "gui/list_drop_target.h"
#include "gui/list_source.h"
#include "gui/memo_isbn.h"
#include "gui/memo_lines.h"
#include "gui/quillmoor_application.h"
#include "gui/reading_list_loader.h"
#include "gui/refused_settings_message.h"
#include "gui/search_progress.h"
#include "gui/watch_bar.h"
#include "gui/watch_commands.h"
#include "gui/window_placement.h"
#include "config/settings_file_refused.h"
#include "search/search_driver.h"
#include "search/search_list.h"
#include "util/error.h"
#include "util/text_trim.h"
#include "watch/watch_list.h"
#include "watch/watch_record.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// A command with the caption, menu category, hint and glyph it shows in
// menus and on buttons. A hint is the tooltip and the status-bar text.
QAction* MakeAction(QObject* owner, const QString& caption, const QString& category,
                    const QString& hint = QString(), const QIcon& glyph = QIcon())
{
    auto* action = new QAction(glyph, caption, owner);
    action->setProperty("category", category);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    return action;
}

QWidget* MakePanel(QWidget* parent, int margin)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(2);
    return panel;
}

} // namespace

TFormMain::TFormMain(const QString& settingsFile, QWidget* parent)
    : QMainWindow(parent), settingsFile_(settingsFile)
{
    setWindowTitle(ApplicationTitle());
    CreateActions();
    CreateLayout();
    CreateMenus();
    PlaceOnScreen();
    ConnectMemoCommands();
    CreateSaveDialog();
    CreateListImport();
    // Loaded here, after the layout but before CreateGrid, CreateBookPane and CreateSearchDriver,
    // each of which reads config_.
    try {
        config_.Load(settingsFile_);
    } catch (const SettingsFileRefused& refused) {
        // Whatever that file is, it is the user's and stays as it is.
        saveSettings_ = false;
        TQuillmoorApplication::ShowException(RefusedSettingsMessage(refused));
    }
    CreateGrid();
    CreateBookPane();
    CreateSearchDriver();
}

TFormMain::~TFormMain()
{
    // No worker may outlive the window, and the settings are saved only
    // when none can read them any more.
    searchDriver_->Shutdown();
    if (!saveSettings_)
        return;
    try {
        config_.Save(settingsFile_);
    } catch (const QuillmoorError& error) {
        // The window closes all the same; the user learns that this run's
        // settings were not kept.
        TQuillmoorApplication::ShowError(error);
    }
}

// Workers stop as soon as the window closes; the destructor calls Shutdown again before saving.
void TFormMain::closeEvent(QCloseEvent* event)
{
    searchDriver_->Shutdown();
    QMainWindow::closeEvent(event);
}

void TFormMain::CreateActions()
{
    QStyle* style = QApplication::style();
    // Glyphs: 0 saving as CSV, 1 starting, 2 cancelling.
    const QIcon saveGlyph = style->standardIcon(QStyle::SP_DialogSaveButton);
    const QIcon findGlyph = style->standardIcon(QStyle::SP_MediaPlay);
    const QIcon cancelGlyph = style->standardIcon(QStyle::SP_BrowserStop);
    // An empty category for the search commands, which appear under the search menu and on the
    // ISBN buttons.
    const QString none;
    const QString file = QStringLiteral("ファイル");
    const QString settings = QStringLiteral("設定");
    const QString help = QStringLiteral("ヘルプ");
    const QString results = QStringLiteral("検索結果");
    const QString view = QStringLiteral("表示");
    const QString popup = QStringLiteral("ISBNポップアップ");

    ActionIsbnFind = MakeAction(this, QStringLiteral("検索開始"), none, QStringLiteral("検索を開始する"), findGlyph);
    ActionIsbnClear = MakeAction(this, QStringLiteral("クリア"), none, QStringLiteral("ISBN欄をクリアする"));
    ActionIsbnSearchCancel =
        MakeAction(this, QStringLiteral("検索中止"), none, QStringLiteral("検索を中止する"), cancelGlyph);
    ActionIsbnRefresh = MakeAction(this, QStringLiteral("最新の情報を取得"), none,
                                   QStringLiteral("覚えておいた結果を使わず、すべて問い合わせ直して検索する"));
    // F5 with window context; the action is also added to the window below so the shortcut reaches
    // it from any focused child.
    ActionIsbnRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    ActionIsbnRefresh->setShortcutContext(Qt::WindowShortcut);
    ActionFileSaveToCsv = MakeAction(this, QStringLiteral("CSVファイルに保存"), file,
                                     QStringLiteral("検索結果をCSVファイルに保存する"), saveGlyph);
    ActionFileSaveShownToCsv =
        MakeAction(this, QStringLiteral("表示中の行をCSVに保存"), file,
                   QStringLiteral("絞り込んで表示している行だけを、表示の順にCSVファイルに保存する"));
    ActionFileWatchList = MakeAction(this, QStringLiteral("見張りリストにする"), file,
                                     QStringLiteral("ISBN欄の本を毎日の見張りのリストにする"));
    ActionFileStopWatch = MakeAction(this, QStringLiteral("見張りを止める"), file,
                                     QStringLiteral("見張りリストを削除する"));
    ActionFileClose = MakeAction(this, QStringLiteral("閉じる(&X)"), file);
    ActionConfigGeneral = MakeAction(this, QStringLiteral("全般設定(&C)"), settings);
    ActionConfigLibrary = MakeAction(this, QStringLiteral("図書館選択(&L)"), settings);
    ActionViewBookPane = MakeAction(this, QStringLiteral("本の詳細"), view,
                                    QStringLiteral("選択している本の書影・所蔵を検索結果の下に表示する"));
    ActionViewBookPane->setCheckable(true);
    ActionViewBookPane->setChecked(true);
    ActionHelpHelp = MakeAction(this, QStringLiteral("ヘルプ目次"), help);
    ActionHelpHelp->setShortcut(QKeySequence(Qt::Key_F1));
    ActionHelpHelp->setShortcutContext(Qt::WindowShortcut);
    ActionHelpVersion = MakeAction(this, QStringLiteral("バージョン情報(&A)"), help);
    ActionHelpGettingStarted = MakeAction(this, QStringLiteral("はじめに"), help,
                                          QStringLiteral("書誌情報・カーリルのキー・図書館をまとめて設定する"));
    ActionGridOpenUrl = MakeAction(this, QStringLiteral("URLをブラウザで開く(&U)"), results,
                                   QStringLiteral("選択されているセルのURLをブラウザで開く"));
    ActionGridOpenCalil = MakeAction(this, QStringLiteral("カーリルで見る"), results,
                                     QStringLiteral("この本の図書館での所蔵をカーリルのページで見る"));
    ActionGridCopyCellValue = MakeAction(this, QStringLiteral("コピー(&C)"), results,
                                         QStringLiteral("セルの値をクリップボードにコピーする"));
    ActionGridSortByAmount = MakeAction(this, QStringLiteral("金額でソートする"), results);
    ActionGridSortByPublicationDate = MakeAction(this, QStringLiteral("発売日でソートする"), results);
    ActionGridSortBySalesRank = MakeAction(this, QStringLiteral("Amazonのランキングでソートする"), results);
    ActionGridSortByAvailability = MakeAction(this, QStringLiteral("借りられる所でソートする"), results);
    ActionPopupIsbnUndo = MakeAction(this, QStringLiteral("元に戻す(&U)"), popup);
    ActionPopupIsbnCut = MakeAction(this, QStringLiteral("切り取り(&I)"), popup);
    ActionPopupIsbnCopy = MakeAction(this, QStringLiteral("コピー(&C)"), popup);
    ActionPopupIsbnPaste = MakeAction(this, QStringLiteral("貼り付け(&P)"), popup);
    ActionPopupIsbnDelete = MakeAction(this, QStringLiteral("削除(&D)"), popup);
    ActionPopupIsbnSelectAll = MakeAction(this, QStringLiteral("すべて選択(&A)"), popup);
    ActionPopupIsbnOverlapping = MakeAction(this, QStringLiteral("重複削除(&X)"), popup);
    ActionPopupIsbnChangeIsbn10 = MakeAction(this, QStringLiteral("ISBN10に変換する"), popup);
    ActionFileImportList = MakeAction(this, QStringLiteral("読書リストを読み込む…"), file,
                                      QStringLiteral("ブクログのCSVや本のページのISBNを検索する本のISBN欄に加える"));
    // Ctrl+O is added to the window in CreateListImport, so it works from the grid as well as the
    // memo.
    ActionFileImportList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ActionFileImportList->setShortcutContext(Qt::WindowShortcut);
    ActionPopupIsbnPasteIsbns = MakeAction(this, QStringLiteral("ISBNを抜き出して貼り付け"), popup,
                                           QStringLiteral("クリップボードの文章やリンクからISBNだけを取り出して加える"));
    // This action otherwise lives only in the memo's context menu; CreateListImport adds it to the
    // window so Ctrl+Shift+V works anywhere.
    ActionPopupIsbnPasteIsbns->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    ActionPopupIsbnPasteIsbns->setShortcutContext(Qt::WindowShortcut);

    // F1 works wherever the focus is in the window.
    addAction(ActionHelpHelp);
    // Closing through the menu takes the same path as the window's close button, so closeEvent
    // runs.
    connect(ActionFileClose, &QAction::triggered, this, &QWidget::close);
    connect(ActionHelpHelp, &QAction::triggered, this, GuardedCommand([] { THelpWindow::ShowContents(); }));
    connect(ActionHelpVersion, &QAction::triggered, this,
            GuardedCommand([this] { ActionHelpVersionExecute(); }));
    connect(ActionHelpGettingStarted, &QAction::triggered, this,
            GuardedCommand([this] { OpenGettingStarted(); }));
    connect(ActionIsbnFind, &QAction::triggered, this, GuardedCommand([this] { ActionIsbnFindExecute(); }));
    connect(ActionIsbnSearchCancel, &QAction::triggered, this,
            GuardedCommand([this] { ActionIsbnSearchCancelExecute(); }));
    addAction(ActionIsbnRefresh);
    connect(ActionIsbnRefresh, &QAction::triggered, this, GuardedCommand([this] { ActionIsbnRefreshExecute(); }));
    connect(ActionIsbnClear, &QAction::triggered, this, GuardedCommand([this] { ActionIsbnClearExecute(); }));
    connect(ActionConfigGeneral, &QAction::triggered, this,
            GuardedCommand([this] {
                // The lookup cache is handed to the settings command along with the config;
                // GridBooks->UpdateColumns runs whatever the dialog's result.
                ActionConfigGeneralExecute(this, config_, lookupCache_.get());
                // Before a search, the title's header follows the chosen source.
                GridBooks->UpdateColumns();
            }));
    connect(ActionConfigLibrary, &QAction::triggered, this, GuardedCommand([this] {
                // LibrarySelectionChanged is emitted only when the command reports a change;
                // CreateGrid connects it to UpdateColumns.
                if (ActionConfigLibraryExecute(this, config_))
                    Q_EMIT LibrarySelectionChanged();
            }));
    connect(ActionFileSaveToCsv, &QAction::triggered, this,
            GuardedCommand([this] { ActionFileSaveToCsvExecute(); }));
    connect(ActionFileSaveShownToCsv, &QAction::triggered, this,
            GuardedCommand([this] { ActionFileSaveShownToCsvExecute(); }));
    connect(ActionFileWatchList, &QAction::triggered, this, GuardedCommand([this] {
                // The memo's whole text becomes the daily watch list at the default path.
                MakeWatchListFromMemo(this, MemoIsbn->toPlainText(), DefaultWatchListPath());
            }));
    connect(ActionFileStopWatch, &QAction::triggered, this,
            GuardedCommand([this] { StopWatching(this, DefaultWatchListPath()); }));
    connect(ActionGridOpenUrl, &QAction::triggered, this, GuardedCommand([this] { ActionGridOpenUrlExecute(); }));
    connect(ActionGridOpenCalil, &QAction::triggered, this, GuardedCommand([this] { ActionGridOpenCalilExecute(); }));
    connect(ActionGridCopyCellValue, &QAction::triggered, this,
            GuardedCommand([this] { ActionGridCopyCellValueExecute(); }));
    connect(ActionGridSortByAmount, &QAction::triggered, this,
            GuardedCommand([this] { ActionGridSortByAmountExecute(); }));
    connect(ActionGridSortByPublicationDate, &QAction::triggered, this,
            GuardedCommand([this] { ActionGridSortByPublicationDateExecute(); }));
    connect(ActionGridSortBySalesRank, &QAction::triggered, this,
            GuardedCommand([this] { ActionGridSortBySalesRankExecute(); }));
    connect(ActionGridSortByAvailability, &QAction::triggered, this, GuardedCommand([this] {
                // The hourglass cursor is held for the duration of the sort and restored when it
                // goes out of scope.
                const TCursorHourGlass hourGlass;
                GridBooks->SortByAvailability();
            }));
}

void TFormMain::CreateLayout()
{
    const LayoutScale scale(this);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // The ISBN area: the memo on the left, the search buttons on the right.
    PanelBook = new QWidget(central);
    // The ISBN area keeps a fixed height; the results area below takes all the growth.
    PanelBook->setFixedHeight(scale(145));
    auto* bookRow = new QHBoxLayout(PanelBook);
    bookRow->setContentsMargins(0, 0, 0, 0);
    bookRow->setSpacing(0);
    PanelIsbnList = MakePanel(PanelBook, scale(4));
    PanelIsbnList->layout()->addWidget(new QLabel(QStringLiteral("検索する本のISBN"), PanelIsbnList));
    MemoIsbn = new TMemoIsbn(PanelIsbnList);
    MemoIsbn->setObjectName(QStringLiteral("MemoIsbn"));
    MemoIsbn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoIsbn->setLineWrapMode(QPlainTextEdit::NoWrap);
    // ISBNs are typed in half-width characters: no input method.
    MemoIsbn->setAttribute(Qt::WA_InputMethodEnabled, false);
    PanelIsbnList->layout()->addWidget(MemoIsbn);
    bookRow->addWidget(PanelIsbnList, 1);

    PanelIsbnButton = new QWidget(PanelBook);
    PanelIsbnButton->setFixedWidth(scale(92));
    // Buttons get absolute geometry inside a layout-free panel: 82 wide from left 4 in a 92-wide
    // panel, at tops 25, 53 and 101, all scaled.
    const auto button = [&](QAction* action, int top) {
        auto* b = new QPushButton(PanelIsbnButton);
        b->setGeometry(scale(4), scale(top), scale(82), scale(22));
        // Bound to the action, so caption, glyph and enabled state follow FollowSearchState.
        BindButtonToAction(b, action);
        return b;
    };
    ButtonIsbnFind = button(ActionIsbnFind, 25);
    ButtonIsbnSearchCancel = button(ActionIsbnSearchCancel, 53);
    ButtonIsbnClear = button(ActionIsbnClear, 101);
    bookRow->addWidget(PanelIsbnButton);
    column->addWidget(PanelBook);

    // The results area; the grid goes into PanelGridBooks.
    Panel2 = MakePanel(central, scale(4));
    auto* resultsRow = new QHBoxLayout;
    resultsRow->setSpacing(scale(8));
    resultsRow->addWidget(new QLabel(QStringLiteral("検索結果"), Panel2));
    FilterBar = new TFilterBar(Panel2);
    resultsRow->addWidget(FilterBar, 1);
    // MakePanel always gives its panel a QVBoxLayout, so this cast holds.
    static_cast<QVBoxLayout*>(Panel2->layout())->addLayout(resultsRow);
    // What the daily watch found while the window was closed.
    WatchBar = new TWatchBar(DefaultWatchRecordPath(), DefaultWatchListPath(), Panel2);
    Panel2->layout()->addWidget(WatchBar);
    // The watch bar's books replace the memo, one ISBN per line, and a search starts at once; the
    // guarded command is built and called immediately.
    connect(WatchBar, &TWatchBar::ShowBooks, this, [this](const QStringList& isbns) {
        GuardedCommand([this, isbns] {
            MemoIsbn->setPlainText(isbns.join(u'\n'));
            ActionIsbnFindExecute();
        })();
    });
    SplitterResults = new QSplitter(Qt::Vertical, Panel2);
    // Neither part can be dragged to nothing, so the grid and the pane stay reachable.
    SplitterResults->setChildrenCollapsible(false);
    PanelGridBooks = new QWidget(SplitterResults);
    auto* gridLayout = new QVBoxLayout(PanelGridBooks);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    SplitterResults->addWidget(PanelGridBooks);
    PanelBookPane = new QWidget(SplitterResults);
    // On a small screen the window still fits: the pane is cut short there
    // rather than the window made taller than the screen.
    PanelBookPane->setMinimumHeight(scale(40));
    auto* paneLayout = new QVBoxLayout(PanelBookPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    BookPane = new TBookPane(PanelBookPane);
    paneLayout->addWidget(BookPane);
    SplitterResults->addWidget(PanelBookPane);
    // The grid takes every change of height; the pane keeps what FitBookPaneHeight gave it.
    SplitterResults->setStretchFactor(0, 1);
    SplitterResults->setStretchFactor(1, 0);
    Panel2->layout()->addWidget(SplitterResults);
    static_cast<QVBoxLayout*>(Panel2->layout())->setStretchFactor(SplitterResults, 1);
    column->addWidget(Panel2, 1);

    // The bottom row: save and close, kept at the right edge.
    Panel3 = new QWidget(central);
    Panel3->setFixedHeight(scale(41));
    auto* bottomRow = new QHBoxLayout(Panel3);
    bottomRow->setContentsMargins(scale(8), scale(10), scale(8), scale(6));
    bottomRow->setSpacing(scale(8));
    // The stretch pushes both buttons to the right edge.
    bottomRow->addStretch(1);
    ButtonSaveToCsv = new QPushButton(Panel3);
    ButtonSaveToCsv->setFixedSize(scale(135), scale(25));
    BindButtonToAction(ButtonSaveToCsv, ActionFileSaveToCsv);
    ButtonClose = new QPushButton(QStringLiteral("閉じる(&C)"), Panel3);
    ButtonClose->setFixedSize(scale(95), scale(25));
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
    bottomRow->addWidget(ButtonSaveToCsv);
    bottomRow->addWidget(ButtonClose);
    column->addWidget(Panel3);

    StatusBar1 = statusBar();
    // The descent is added so that text sitting on the baseline is not clipped by the fixed
    // height.
    StatusBar1->setFixedHeight(scale(19) + StatusBar1->fontMetrics().descent());
    StatusBar1->setSizeGripEnabled(true);
    // On the right, beside the hints, never in their place.
    SearchNotice = new QLabel(StatusBar1);
    SearchNotice->setTextFormat(Qt::PlainText);
    // Hidden until the front end reports a non-empty notice.
    SearchNotice->hide();
    StatusBar1->addPermanentWidget(SearchNotice);
    SearchProgress = new TSearchProgress(StatusBar1);
    StatusBar1->addPermanentWidget(SearchProgress);

}

void TFormMain::PlaceOnScreen()
{
    // The client area keeps its size below the menu bar, which has its
    // height only once the menus are in it.
    const LayoutScale scale(this);
    // Designed client size, 595 by 617 scaled, plus the menu bar's height, which is known only
    // after CreateMenus.
    designedSize_ = QSize(scale(595), scale(617) + menuBar()->sizeHint().height());
    // The window system tells the frame only once the window is shown; a
    // title bar and thin borders are what most draw.
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // The frame guess is the default frame width on three sides and the title-bar height on top;
    // showEvent corrects it once the real frame is known.
    FitOnScreen(QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), border, border));
}

void TFormMain::FitOnScreen(const QMargins& frame)
{
    // Kept so that showEvent can tell whether the real frame differs from the one used.
    placedFrame_ = frame;
    const QScreen* screen = this->screen();
    // Without a screen only the designed size is applied, and the position is left to the window
    // system.
    if (screen == nullptr) {
        resize(designedSize_);
        return;
    }
    // The free function of that name, not this member: it fits the designed size, but not below
    // minimumSizeHint, into the screen's available area.
    const QRect placed = ::PlaceOnScreen(designedSize_, minimumSizeHint(), frame, screen->availableGeometry());
    resize(placed.size());
    // A window's position is that of its frame.
    move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs once, at the first show, when the splitter has real sizes and the window system may
    // report the frame.
    if (!std::exchange(shown_, true)) {
        FitBookPaneHeight();
        const QRect frame = frameGeometry();
        const QRect inner = geometry();
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                               frame.right() - inner.right(), frame.bottom() - inner.bottom());
        // Some window systems tell the frame only later; the guess stands then.
        if (!margins.isNull() && margins != placedFrame_)
            FitOnScreen(margins);
    }
    // Only a show requested by the program counts, not one the window system sends when the window
    // is restored.
    if (offerGettingStarted_ && !event->spontaneous()) {
        offerGettingStarted_ = false;
        // After the window has appeared, so that the dialog stands over it.
        QTimer::singleShot(0, this, [this] { ActionHelpGettingStarted->trigger(); });
    }
}

void TFormMain::CreateMenus()
{
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    fileMenu->addAction(ActionFileImportList);
    fileMenu->addAction(ActionFileSaveToCsv);
    fileMenu->addAction(ActionFileSaveShownToCsv);
    fileMenu->addSeparator();
    fileMenu->addAction(ActionFileWatchList);
    fileMenu->addAction(ActionFileStopWatch);
    // There is a watch to stop only while its list exists.
    connect(fileMenu, &QMenu::aboutToShow, this,
            [this] { ActionFileStopWatch->setEnabled(QFileInfo::exists(DefaultWatchListPath())); });
    fileMenu->addSeparator();
    fileMenu->addAction(ActionFileClose);
    // The search commands, and the one that asks everything again.
    QMenu* searchMenu = menuBar()->addMenu(QStringLiteral("検索(&S)"));
    searchMenu->addAction(ActionIsbnFind);
    searchMenu->addAction(ActionIsbnSearchCancel);
    searchMenu->addSeparator();
    searchMenu->addAction(ActionIsbnRefresh);
    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    viewMenu->addAction(ActionViewBookPane);
    QMenu* settingsMenu = menuBar()->addMenu(QStringLiteral("設定(&C)"));
    settingsMenu->addAction(ActionConfigGeneral);
    settingsMenu->addAction(ActionConfigLibrary);
    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    helpMenu->addAction(ActionHelpHelp);
    helpMenu->addAction(ActionHelpGettingStarted);
    helpMenu->addAction(ActionHelpVersion);

    // The Calil and availability actions are not added here; CreateGrid adds and removes them each
    // time this menu opens.
    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->addAction(ActionGridOpenUrl);
    PopupMenuGrid->addAction(ActionGridCopyCellValue);
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionGridSortByAmount);
    PopupMenuGrid->addAction(ActionGridSortByPublicationDate);
    PopupMenuGrid->addAction(ActionGridSortBySalesRank);

    PopupMenuIsbn = new QMenu(this);
    PopupMenuIsbn->addAction(ActionPopupIsbnUndo);
    PopupMenuIsbn->addSeparator();
    PopupMenuIsbn->addAction(ActionPopupIsbnCut);
    PopupMenuIsbn->addAction(ActionPopupIsbnCopy);
    PopupMenuIsbn->addAction(ActionPopupIsbnPaste);
    PopupMenuIsbn->addAction(ActionPopupIsbnPasteIsbns);
    PopupMenuIsbn->addAction(ActionPopupIsbnDelete);
    PopupMenuIsbn->addSeparator();
    PopupMenuIsbn->addAction(ActionPopupIsbnSelectAll);
    PopupMenuIsbn->addSeparator();
    PopupMenuIsbn->addAction(ActionPopupIsbnOverlapping);
    PopupMenuIsbn->addAction(ActionPopupIsbnChangeIsbn10);
}

void TFormMain::ConnectMemoCommands()
{
    // The memo's built-in menu is replaced by PopupMenuIsbn, which includes the ISBN-only
    // commands.
    MemoIsbn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MemoIsbn, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Enabled states are brought up to date just before the menu shows.
        PopupMenuIsbnPopup();
        // For a scroll area the requested position is in viewport coordinates, so it is mapped
        // from the viewport.
        PopupMenuIsbn->popup(MemoIsbn->viewport()->mapToGlobal(at));
    });
    connect(ActionPopupIsbnUndo, &QAction::triggered, MemoIsbn, &QPlainTextEdit::undo);
    connect(ActionPopupIsbnCut, &QAction::triggered, MemoIsbn, &QPlainTextEdit::cut);
    connect(ActionPopupIsbnCopy, &QAction::triggered, MemoIsbn, &QPlainTextEdit::copy);
    connect(ActionPopupIsbnPaste, &QAction::triggered, MemoIsbn, &QPlainTextEdit::paste);
    connect(ActionPopupIsbnDelete, &QAction::triggered, this,
            [this] { MemoIsbn->textCursor().removeSelectedText(); });
    connect(ActionPopupIsbnSelectAll, &QAction::triggered, MemoIsbn, &QPlainTextEdit::selectAll);
    connect(ActionPopupIsbnOverlapping, &QAction::triggered, this,
            GuardedCommand([this] { ActionPopupIsbnOverlappingExecute(); }));
    connect(ActionPopupIsbnChangeIsbn10, &QAction::triggered, this,
            GuardedCommand([this] { ActionPopupIsbnChangeIsbn10Execute(); }));
}

void TFormMain::CreateSaveDialog()
{
    // One dialog serves both CSV commands, so the folder and name chosen last are offered again.
    SaveDialogCsv = new QFileDialog(this);
    SaveDialogCsv->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialogCsv->setFileMode(QFileDialog::AnyFile);
    SaveDialogCsv->setNameFilters({QStringLiteral("CSVファイル (*.csv)"), QStringLiteral("すべてのファイル (*)")});
    // Added to a name typed without one; an existing file is replaced only
    // after the user has confirmed it (the dialog's default).
    SaveDialogCsv->setDefaultSuffix(QStringLiteral("csv"));
}

void TFormMain::CreateGrid()
{
    GridBooks = new TGridBooks(PanelGridBooks);
    PanelGridBooks->layout()->addWidget(GridBooks);
    // The config is set before the first UpdateColumns so the columns match the chosen source and
    // libraries.
    GridBooks->SetConfig(config_);
    GridBooks->UpdateColumns();
    GridBooks->SetPopupMenu(PopupMenuGrid);
    // In the menu while a library is asked through Calil, wherever Calil's
    // holdings are shown; usable on their cells.
    connect(PopupMenuGrid, &QMenu::aboutToShow, this, [this] {
        bool calilShown = false;
        // Scans every column, since any library whose lending status is shown makes the command
        // relevant.
        for (int column = 0; column < GridBooks->ColCount(); ++column)
            calilShown = calilShown || GridBooks->Table().HasLendingStatus(column);
        // Inserted before Copy only if it is not already there, and removed once no such column
        // remains, so the menu never holds it twice.
        if (calilShown && !PopupMenuGrid->actions().contains(ActionGridOpenCalil))
            PopupMenuGrid->insertAction(ActionGridCopyCellValue, ActionGridOpenCalil);
        else if (!calilShown)
            PopupMenuGrid->removeAction(ActionGridOpenCalil);
        // Enabled only when the current cell has a Calil page; note that CalilPageOf takes the
        // column first.
        ActionGridOpenCalil->setEnabled(!GridBooks->CalilPageOf(GridBooks->Col(), GridBooks->Row()).isEmpty());
        // Sorting by availability is offered only while the grid shows the availability summary,
        // and is appended at the end.
        const bool summaryShown = GridBooks->Table().ShowsAvailability();
        if (summaryShown && !PopupMenuGrid->actions().contains(ActionGridSortByAvailability))
            PopupMenuGrid->addAction(ActionGridSortByAvailability);
        else if (!summaryShown)
            PopupMenuGrid->removeAction(ActionGridSortByAvailability);
    });
    connect(this, &TFormMain::LibrarySelectionChanged, GridBooks, &TGridBooks::UpdateColumns);
    FilterBar->Follow(*GridBooks);
}

void TFormMain::CreateBookPane()
{
    BookPane->Follow(*GridBooks, config_);
    // The stored choice overrides the default set in CreateActions; it is applied before the
    // toggled handler is connected, so nothing is written back here.
    const bool shown = config_.GetBookPaneShown();
    ActionViewBookPane->setChecked(shown);
    PanelBookPane->setVisible(shown);
    // Only the reader's choice is kept: the pane also hides with the window.
    connect(ActionViewBookPane, &QAction::toggled, this, [this](bool show) {
        PanelBookPane->setVisible(show);
        config_.SetBookPaneShown(show);
        // A pane shown again gets its cover-sized height rather than the size it had when hidden.
        if (show)
            FitBookPaneHeight();
    });
}

void TFormMain::FitBookPaneHeight()
{
    // A hidden pane has no size in the splitter, so nothing is fitted.
    if (PanelBookPane->isHidden())
        return;
    // Its wrapped texts would have the pane as tall as a long list; a cover
    // is what it needs, and the grid takes the rest.
    const QList<int> sizes = SplitterResults->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // For example, splitter sizes 400 and 200 give a total of 600: a hint of 180 yields 420/180,
    // and a hint of 400 is capped at 300, giving 300/300.
    const int pane = std::min(BookPane->minimumSizeHint().height(), total / 2);
    SplitterResults->setSizes({total - pane, pane});
}

void TFormMain::CreateSearchDriver()
{
    searchFrontEnd_ = std::make_unique<TGuiSearchFrontEnd>(this);
    // The notice label shows only while there is text, leaving the status bar's hint space free.
    searchFrontEnd_->SetNoticeDisplay([this](const QString& text) {
        SearchNotice->setText(text);
        SearchNotice->setVisible(!text.isEmpty());
    });
    // Cache problems go to the status bar as a temporary message and do not stop the search.
    searchFrontEnd_->SetCacheProblemDisplay([this](const QString& text) { StatusBar1->showMessage(text); });
    lookupCache_ = std::make_unique<TLookupCache>(DefaultLookupCachePath());
    // Widened before multiplying so that limits of 2048 MB and up do not overflow int; for
    // example, 1024 MB becomes 1073741824 bytes.
    lookupCache_->SetSizeLimit(qint64(config_.GetCacheSizeLimitMb()) * 1024 * 1024);
    // The driver works on config_, the grid's table and the front end, all created before it.
    searchDriver_ = std::make_unique<TSearchDriver>(config_, GridBooks->Table(), *searchFrontEnd_);
    searchDriver_->SetLookupCache(lookupCache_.get());
    connect(searchDriver_.get(), &TSearchDriver::CommandStateChanged, this, &TFormMain::FollowSearchState);
    connect(searchDriver_.get(), &TSearchDriver::SearchFinished, this, &TFormMain::FollowSearchState);
    // What a search brought is read best in columns that fit it: once it is
    // over, and also when it was stopped or the cache knew everything.
    connect(searchDriver_.get(), &TSearchDriver::SearchFinished, GridBooks, &TGridBooks::FitColumns);
    // When Find becomes available again the search is over, including one cancelled before
    // SearchFinished.
    connect(searchDriver_.get(), &TSearchDriver::CommandStateChanged, GridBooks, [this] {
        if (searchDriver_->IsFindEnabled())
            GridBooks->FitColumns();
    });
    connect(searchDriver_.get(), &TSearchDriver::ProgressChanged, this, [this](int delivered, int expected) {
        SearchProgress->SetProgress(delivered, expected);
        FollowSearchState();
    });
    // Sets the initial enabled states before any signal arrives.
    FollowSearchState();
}

void TFormMain::FollowSearchState()
{
    const TSearchDriver& driver = *searchDriver_;
    ActionIsbnFind->setEnabled(driver.IsFindEnabled());
    // Refresh is a Find that skips the cache, so it is enabled exactly when Find is.
    ActionIsbnRefresh->setEnabled(driver.IsFindEnabled());
    ActionIsbnClear->setEnabled(driver.IsClearEnabled());
    ActionIsbnSearchCancel->setEnabled(driver.IsCancelEnabled());
    // Workers of a cancelled search may still be winding down; to the user
    // that search is over.
    SearchProgress->SetSearching(driver.IsSearching() && driver.IsCancelEnabled());
}

void TFormMain::ActionIsbnFindExecute() { searchDriver_->ActionIsbnFindExecute(MemoLines(*MemoIsbn)); }

void TFormMain::ActionIsbnSearchCancelExecute() { searchDriver_->ActionIsbnSearchCancelExecute(); }

void TFormMain::ActionIsbnRefreshExecute()
{
    // The same memo lines as Find, but reading nothing from the lookup cache, so every book is
    // asked again.
    searchDriver_->ActionIsbnFindExecute(MemoLines(*MemoIsbn), TCacheSession::TReading::Nothing);
}

void TFormMain::PopupMenuIsbnPopup()
{
    const bool hasSelection = MemoIsbn->textCursor().hasSelection();
    // The clipboard may hold no data; Paste checks for null before asking for text.
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    const bool hasText = !MemoIsbn->document()->isEmpty();
    ActionPopupIsbnUndo->setEnabled(MemoIsbn->document()->isUndoAvailable());
    ActionPopupIsbnCut->setEnabled(hasSelection);
    ActionPopupIsbnCopy->setEnabled(hasSelection);
    ActionPopupIsbnDelete->setEnabled(hasSelection);
    ActionPopupIsbnPaste->setEnabled(clipboard != nullptr && clipboard->hasText());
    // Enabled only when ISBNs could be drawn from the clipboard, not merely when it holds text.
    ActionPopupIsbnPasteIsbns->setEnabled(!ListSourceOf(clipboard).IsEmpty());
    ActionPopupIsbnSelectAll->setEnabled(hasText);
    ActionPopupIsbnOverlapping->setEnabled(hasText);
}

void TFormMain::ActionIsbnClearExecute() { MemoIsbn->clear(); }

void TFormMain::ActionPopupIsbnOverlappingExecute()
{
    // The memo is rewritten only with the deduplicated lines.
    SetMemoLines(*MemoIsbn, RemoveRepeatedLines(MemoLines(*MemoIsbn)));
}

void TFormMain::ActionPopupIsbnChangeIsbn10Execute()
{
    const TCursorHourGlass hourGlass;
    QStringList lines = MemoLines(*MemoIsbn);
    // Every line is converted before the memo changes, so a line that cannot
    // be converted leaves the memo as it was.
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i] = SearchKeyOfLine(lines[i], i + 1);
    SetMemoLines(*MemoIsbn, lines);
}

void TFormMain::OpenGettingStarted()
{
    if (!ActionHelpGettingStartedExecute(this, config_))
        return;
    // Before a search, the title's header follows the chosen source.
    GridBooks->UpdateColumns();
    // UpdateColumns also runs again through the LibrarySelectionChanged connection made in
    // CreateGrid.
    Q_EMIT LibrarySelectionChanged();
}

void TFormMain::ActionHelpVersionExecute()
{
    // A modal box on the stack, destroyed when exec returns.
    TFormAboutBox box(this);
    box.exec();
}

void TFormMain::ActionFileSaveToCsvExecute()
{
    if (SaveDialogCsv->exec() != QDialog::Accepted)
        return;
    const QStringList files = SaveDialogCsv->selectedFiles();
    // An accepted dialog normally gives one file; only the first is used.
    if (!files.isEmpty())
        GridBooks->SaveToCsv(files.front());
}

void TFormMain::ActionFileSaveShownToCsvExecute()
{
    if (SaveDialogCsv->exec() != QDialog::Accepted)
        return;
    const QStringList files = SaveDialogCsv->selectedFiles();
    if (!files.isEmpty())
        GridBooks->SaveShownToCsv(files.front());
}

// OpenUrl takes the row first, unlike GetCellText and CalilPageOf.
void TFormMain::ActionGridOpenUrlExecute() { GridBooks->OpenUrl(GridBooks->Row(), GridBooks->Col()); }

void TFormMain::ActionGridOpenCalilExecute() { GridBooks->OpenCalilPage(GridBooks->Row(), GridBooks->Col()); }

void TFormMain::ActionGridCopyCellValueExecute()
{
    // Bookseller values carry a trailing space that is not the user's.
    QApplication::clipboard()->setText(TrimBlanks(GridBooks->GetCellText(GridBooks->Col(), GridBooks->Row())));
    // Confirms the copy in the status bar as a temporary message.
    StatusBar1->showMessage(QStringLiteral("コピーしました。"));
}

void TFormMain::ActionGridSortByAmountExecute()
{
    const TCursorHourGlass hourGlass;
    GridBooks->SortByAmount();
}

void TFormMain::ActionGridSortByPublicationDateExecute()
{
    const TCursorHourGlass hourGlass;
    GridBooks->SortByPublicationDate();
}

void TFormMain::ActionGridSortBySalesRankExecute()
{
    const TCursorHourGlass hourGlass;
    GridBooks->SortBySalesRank();
}

void TFormMain::CreateListImport()
{
    // One loader per window; its IsBusy check lets only one import run at a time.
    listLoader_ = new TReadingListLoader(this);
    OpenDialogList = new QFileDialog(this);
    OpenDialogList->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialogList->setFileMode(QFileDialog::ExistingFile);
    // The form is told by the content; the name filter only helps to find it.
    OpenDialogList->setNameFilters({QStringLiteral("すべてのファイル (*)"),
                                    QStringLiteral("CSV・テキスト・HTML (*.csv *.txt *.html *.htm)")});
    // Added to the window so their shortcuts work wherever the focus is in it.
    addAction(ActionFileImportList);
    addAction(ActionPopupIsbnPasteIsbns);
    connect(ActionFileImportList, &QAction::triggered, this, GuardedCommand([this] {
                if (OpenDialogList->exec() != QDialog::Accepted || OpenDialogList->selectedFiles().isEmpty())
                    return;
                // A file import carries the chosen path and no text origin.
                AddReadingListToMemo(TListSource{{OpenDialogList->selectedFiles().front()}, {}}, QString());
            }));
    connect(ActionPopupIsbnPasteIsbns, &QAction::triggered, this, GuardedCommand([this] {
                AddReadingListToMemo(ListSourceOf(QApplication::clipboard()->mimeData()),
                                  QStringLiteral("クリップボードの内容"));
            }));
    auto* drops = new TListDropTarget(this, [this](const TListSource& source) {
        AddReadingListToMemo(source, QStringLiteral("ドロップされた内容"));
    });
    drops->Watch(this);
    // In a scroll area drops arrive at the viewport, not at the memo itself, so the viewport is
    // watched as well as the window.
    drops->Watch(MemoIsbn->viewport());
}

void TFormMain::AddReadingListToMemo(const TListSource& source, const QString& textOrigin)
{
    // An empty source, or one arriving while another import is loading, is dropped rather than
    // queued.
    if (source.IsEmpty() || listLoader_->IsBusy())
        return;
    StatusBar1->showMessage(QStringLiteral("読書リストを読み込んでいます…"));
    listLoader_->Load(source, textOrigin, [this](const TImportedList* list) {
        // A null list ends the load with nothing to add, so only the loading message is cleared.
        if (list == nullptr) {
            StatusBar1->clearMessage();
            return;
        }
        // Read against the memo as it is now: the reader may have typed meanwhile.
        AppendMemoLines(*MemoIsbn, IsbnsNotInMemo(MemoLines(*MemoIsbn), list->isbns));
        // The status bar tells what the import found in place of the loading message.
        StatusBar1->showMessage(ImportSummary(*list));
    });
}
