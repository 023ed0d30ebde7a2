#pragma once

#include <QDialog>

class QLabel;

// "バージョン情報": the program's name, version and copyright line from its
// version table, and a link to its home page when the project has one.
// Constructing it raises when the version table cannot be read, and then no
// box is shown.
class TFormAboutBox final : public QDialog
{
    Q_OBJECT

public:
    // The project's home page; empty while it has none, and the link is then
    // not shown rather than pointing at an address nobody serves.
    static QString HomePage();
    // Where the libraries' holdings come from when a Calil key is set.
    static inline const QString kCalilPage = QStringLiteral("https://calil.jp/");

    explicit TFormAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* LabelUrl;
    QLabel* LabelCalil;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LabelUrlClick();
};
