#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;
class TLookupCache;

// The settings dialog's page on remembered answers: how much is kept, for
// how long, the most the file may take, and a button that forgets it all at
// once. The limit is only shown here; the command that opens the dialog
// stores it after OK.
class TCachePage final : public QWidget
{
    Q_OBJECT

public:
    TCachePage(TLookupCache& cache, qint32 sizeLimitMb, QWidget* parent = nullptr);

    QLabel* LabelSize;
    QSpinBox* SpinSizeLimit; // MB
    QPushButton* BtnClear;

private:
    void ShowSize();
    void Clear();

    TLookupCache& cache_;
};
