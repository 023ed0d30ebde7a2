#pragma once

#include "config/app_config.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QWidget;
class TBookPane;
class TFilterBar;
class TWatchBar;
class TGridBooks;
class TReadingListLoader;
struct TListSource;
class TLookupCache;
class TGuiSearchFrontEnd;
class TSearchDriver;
class TSearchProgress;

// The main window: the ISBN memo with its commands, the results grid, the
// menus and the status bar. It owns the settings of the run, loaded when the
// window is created and saved when it closes.
class TFormMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(const QString& settingsFile, QWidget* parent = nullptr);
    ~TFormMain() override;

    TAppConfig& Config() { return config_; }
    // Opens 「はじめに」 once the window has appeared: for a reader who has
    // no settings yet. Call before the window is shown.
    void OfferGettingStartedWhenShown() { offerGettingStarted_ = true; }
    TSearchDriver& SearchDriver() { return *searchDriver_; }
    // The answers remembered between searches; null when it could not be made.
    TLookupCache* LookupCache() { return lookupCache_.get(); }

    // Controls, named as on the window's layout.
    QWidget* PanelBook;
    QWidget* PanelIsbnList;
    QPlainTextEdit* MemoIsbn;
    QWidget* PanelIsbnButton;
    QPushButton* ButtonIsbnFind;
    QPushButton* ButtonIsbnSearchCancel;
    QPushButton* ButtonIsbnClear;
    QWidget* Panel2;
    // Beside 「検索結果」: which rows the grid shows.
    TFilterBar* FilterBar;
    // Above the results while watch runs have news the reader has not seen.
    TWatchBar* WatchBar;
    QWidget* PanelGridBooks;
    TGridBooks* GridBooks;
    // The grid above, the book's pane (in PanelBookPane) below.
    QSplitter* SplitterResults;
    QWidget* PanelBookPane;
    TBookPane* BookPane;
    QWidget* Panel3;
    QPushButton* ButtonSaveToCsv;
    QPushButton* ButtonClose;
    QStatusBar* StatusBar1;
    TSearchProgress* SearchProgress;
    // Notices of the running search ("カーリルの上限のため 14:05 まで待機中").
    QLabel* SearchNotice;
    QFileDialog* SaveDialogCsv;
    // The file of 「読書リストを読み込む…」.
    QFileDialog* OpenDialogList;

    // Commands.
    QAction* ActionIsbnFind;
    QAction* ActionIsbnClear;
    QAction* ActionIsbnSearchCancel;
    QAction* ActionIsbnRefresh;
    QAction* ActionFileSaveToCsv;
    // 「表示中の行をCSVに保存」: the rows the filter shows, in their order.
    QAction* ActionFileSaveShownToCsv;
    // 「見張りリストにする」 and 「見張りを止める」: the daily watch's list.
    QAction* ActionFileWatchList;
    QAction* ActionFileStopWatch;
    QAction* ActionFileClose;
    QAction* ActionConfigGeneral;
    QAction* ActionConfigLibrary;
    // 「本の詳細」: shows or hides the book's pane.
    QAction* ActionViewBookPane;
    QAction* ActionHelpHelp;
    QAction* ActionHelpGettingStarted;
    QAction* ActionHelpVersion;
    QAction* ActionGridOpenUrl;
    QAction* ActionGridOpenCalil;
    QAction* ActionGridCopyCellValue;
    QAction* ActionGridSortByAmount;
    QAction* ActionGridSortByPublicationDate;
    QAction* ActionGridSortBySalesRank;
    // In the menu while the summary column 「借りられる所」 stands.
    QAction* ActionGridSortByAvailability;
    QAction* ActionPopupIsbnUndo;
    QAction* ActionPopupIsbnCut;
    QAction* ActionPopupIsbnCopy;
    QAction* ActionPopupIsbnPaste;
    QAction* ActionPopupIsbnDelete;
    QAction* ActionPopupIsbnSelectAll;
    QAction* ActionPopupIsbnOverlapping;
    QAction* ActionPopupIsbnChangeIsbn10;
    // Reading lists: a file, or the ISBNs of what the clipboard holds.
    QAction* ActionFileImportList;
    QAction* ActionPopupIsbnPasteIsbns;

    QMenu* PopupMenuGrid;
    QMenu* PopupMenuIsbn;

    // Sets the enabled state of the memo's popup commands from the memo and
    // the clipboard; runs each time before the popup opens.
    void PopupMenuIsbnPopup();

Q_SIGNALS:
    // The library selection was confirmed with OK, changed or not: the
    // results grid rebuilds its library columns.
    void LibrarySelectionChanged();

protected:
    // Stops a running search before the window goes: workers are told to
    // stop, their transfers cut short, and waited for.
    void closeEvent(QCloseEvent* event) override;
    // The first time: the frame is known now, and the window may need to
    // move or shrink to lie on the screen with it; on a first start the
    // はじめに dialog follows.
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateLayout();
    void CreateMenus();
    void PlaceOnScreen();
    // Sizes and places the window within its screen's free area, given the
    // frame the window system draws around it.
    void FitOnScreen(const QMargins& frame);
    void ConnectMemoCommands();
    void CreateGrid();
    // The pane follows the grid; shown as the settings have it.
    void CreateBookPane();
    // The pane as tall as its cover, when it is shown.
    void FitBookPaneHeight();
    void CreateSaveDialog();
    void CreateSearchDriver();
    // The search commands and the progress follow the driver's state.
    void FollowSearchState();

    void ActionIsbnFindExecute();
    void ActionIsbnSearchCancelExecute();
    void ActionIsbnRefreshExecute();
    void ActionIsbnClearExecute();
    void ActionPopupIsbnOverlappingExecute();
    void ActionPopupIsbnChangeIsbn10Execute();
    void ActionHelpVersionExecute();
    void OpenGettingStarted();
    void ActionFileSaveToCsvExecute();
    void ActionFileSaveShownToCsvExecute();
    void ActionGridOpenUrlExecute();
    void ActionGridOpenCalilExecute();
    void ActionGridCopyCellValueExecute();
    void ActionGridSortByAmountExecute();
    void ActionGridSortByPublicationDateExecute();
    void ActionGridSortBySalesRankExecute();

    // Reading lists come in by the menu, the clipboard and drops alike; their
    // books are added to the memo.
    void CreateListImport();
    void AddReadingListToMemo(const TListSource& source, const QString& textOrigin);
    TReadingListLoader* listLoader_ = nullptr;

    // The window's size without its frame as laid out, before the screen
    // has its say; and the frame it was placed with.
    QSize designedSize_;
    QMargins placedFrame_;
    bool shown_ = false;
    QString settingsFile_;
    TAppConfig config_;
    // False when the file named was refused at load: it is never written.
    bool saveSettings_ = true;
    bool offerGettingStarted_ = false;
    // Declared after the settings, so that the search goes before them.
    std::unique_ptr<TGuiSearchFrontEnd> searchFrontEnd_;
    // Before the driver, so that the driver's last write reaches it.
    std::unique_ptr<TLookupCache> lookupCache_;
    std::unique_ptr<TSearchDriver> searchDriver_;
};
