#pragma once

#include "calil/calil_key_check.h"
#include "calil/calil_library_directory.h"
#include "config/book_data_source.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class TAppConfig;
class TCalilLibraryLoader;

// 「はじめに」: what a new reader sets before the first search, on one page.
// Where the book columns come from (the keyless sources, or the
// bookseller's key pair), Calil's application key with a check of it, and
// the libraries of a prefecture, checked in a list: the built-ins, and
// Calil's systems there once the key has been found to work.
//
// The dialog shows and collects; the command that opens it stores what was
// chosen after OK (see config_commands.h). The key check goes to the Calil
// endpoint of the settings on a thread of its own: the window never waits.
class TFormGettingStarted final : public QDialog
{
    Q_OBJECT

public:
    // The settings to start from; they must outlive the dialog. Calil's
    // lists that the dialog fetches confirm the ids of built-ins in their
    // registry, as the library selection does.
    explicit TFormGettingStarted(TAppConfig& config, QWidget* parent = nullptr);
    ~TFormGettingStarted() override;

    // What the reader chose.
    TBookDataSource SelectedBookDataSource() const;
    // The libraries checked, as names the registry knows: systems checked
    // from Calil's list are registered here. The ones chosen before come
    // first, in their order, then the new ones by prefecture and name. Call
    // after OK.
    QStringList RegisterCheckedLibraries();

    // 「確認」: asks Calil for the shown prefecture's list with the typed
    // key. The answer comes later, in LabelCalilVerdict.
    void ButtonCheckCalilKeyClick();
    // Whether a check is under way.
    bool IsCheckingCalilKey() const;

    static QString KeyWorksText(const QString& prefecture, int systems)
    {
        return QStringLiteral("キーは使えます（%1でカーリルが調べられる図書館: %2）。").arg(prefecture).arg(systems);
    }
    static QString KeyRefusedText()
    {
        return QStringLiteral("カーリルがこのキーを受け付けませんでした。キーが正しいか確かめてください。");
    }
    static QString UnreachableText()
    {
        return QStringLiteral("カーリルに接続できません。ネットワークにつながっているか確かめてください"
                              "（キーが正しいかどうかはまだ分かりません）。");
    }

    // Controls.
    QRadioButton* RadioBookDataOpenBd;
    QRadioButton* RadioBookDataAmazon;
    QLineEdit* EditAwsKeyId;
    QLineEdit* EditSecretAccessKey;
    QLineEdit* EditCalilAppKey;
    QLabel* LabelCalilDashboard;
    QPushButton* ButtonCheckCalilKey;
    QLabel* LabelCalilVerdict;
    QComboBox* ComboPrefecture;
    QListWidget* ListLibraries;
    QPushButton* BtnHelp;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

private:
    // A library on offer: known to the registry (empty system id), or a
    // system from Calil's list that OK would make known.
    struct TOffer
    {
        QString prefecture;
        TCalilSystem system;
    };

    QWidget* CreateBookDataPart();
    QWidget* CreateCalilPart();
    QWidget* CreateLibraryPart();
    void CreateButtons(QWidget* row);
    void FollowBookDataChoice();
    QString ShownPrefecture() const;
    void ShowLibraries();
    void CalilListLoaded(const QString& prefecture, const std::vector<TCalilSystem>& systems);
    void CalilListFailed(const QString& prefecture, const QString& message, TCalilFetchFailure kind);
    void FetchCalilList(const QString& prefecture, const QString& appKey);
    void FollowCheckState();
    void LibraryItemChanged(QListWidgetItem* item);

    TAppConfig& config_;
    // Checked libraries by shown name; those chosen before keep their order.
    QMap<QString, TOffer> checked_;
    QStringList chosenBefore_;
    // Calil's lists in hand by prefecture, once a key has been found to work.
    QMap<QString, std::vector<TCalilSystem>> calilLists_;
    QString workingKey_;
    std::unique_ptr<TCalilLibraryLoader> loader_;
    QString loaderKey_;
    // The prefecture whose fetch is a check of the typed key.
    QString checking_;
    bool showing_ = false;
};
