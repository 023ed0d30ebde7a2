#pragma once

#include "covers/cover_address.h"
#include "covers/cover_fetcher.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class TAppConfig;
class TGridBooks;
struct TBookData;
struct TBookPaneText;

// 「本の詳細」: the grid's current row as a page of its own. The cover (a
// placeholder while it comes, nothing when there is none) with the credit
// its source asks for, the title and the book's facts, the other editions
// found with what the libraries said of them, one line per library with
// what it answered, and the buttons that open the chosen library's record
// and Calil's page of the book.
//
// A view only: it reads the grid's table whenever the row or the row's
// answers change, and fetches covers only while it is shown. Its words come
// from BookPaneTextOf, its cover's address from CoverAddressOf.
class TBookPane final : public QWidget
{
    Q_OBJECT

public:
    // Shown in the cover's place while it is fetched.
    static inline const QString kCoverComing = QStringLiteral("書影を取得中…");
    // Above the lines of the other editions.
    static inline const QString kEditionsCaption = QStringLiteral("他の版:");

    explicit TBookPane(QWidget* parent = nullptr);
    ~TBookPane() override;

    // The grid whose current row is shown, and the settings its cover
    // addresses and proxy come from; neither owned, both outlive the pane.
    void Follow(TGridBooks& grid, const TAppConfig& config);

    // The cover the row wants; empty when it has none to fetch.
    const TCoverAddress& WantedCover() const { return wanted_; }

    QLabel* CoverImage;
    QLabel* CoverCredit;
    QLabel* LabelTitle;
    QLabel* LabelFacts;
    // Under a caption, one line per other edition; hidden while none was found.
    QLabel* LabelEditions;
    QListWidget* ListLibraries;
    QPushButton* ButtonOpenRecord;
    QPushButton* ButtonOpenCalil;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateLayout();
    // Changes of the grid come in bursts during a search; one refresh
    // answers a burst.
    void ScheduleRefresh();
    void Refresh();
    void Clear();
    void ShowText(const TBookPaneText& text);
    void ChooseLibrary(const TBookPaneText& text);
    void WantCover(const TCoverAddress& cover);
    void ShowCover(const QString& url, const QByteArray& bytes);
    void FollowLibraryChoice();
    void OpenRecord();
    void OpenCalilPage();
    // The record of the grid's current row; null before a search.
    const TBookData* CurrentBook() const;

    TGridBooks* grid_ = nullptr;
    const TAppConfig* config_ = nullptr;
    TCoverFetcher* fetcher_;
    TCoverAddress wanted_;
    QString calilPage_;
    // The record last shown, so that a change of the grid's rows that
    // leaves it current costs nothing.
    qsizetype shownRecord_ = -1;
    QTimer* refreshTimer_;
};
