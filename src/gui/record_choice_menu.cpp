/*
 * A pop-up menu of two open actions whose addresses are set per call; a triggered action opens the
 * address stored in its data.
 */
#include "gui/record_choice_menu.h"

#include "gui/url_opener.h"

#include <QAction>

TRecordChoiceMenu::TRecordChoiceMenu(QWidget* parent) : QMenu(parent)
{
    ActionOpenOwn = addAction(QStringLiteral("この版の所蔵ページを開く"));
    ActionOpenEdition = addAction(QString());
    for (QAction* action : {ActionOpenOwn, ActionOpenEdition})
        connect(action, &QAction::triggered, this, [action] { OpenUrlInBrowser(action->data().toString()); });
}

void TRecordChoiceMenu::Offer(const QString& ownUrl, const QString& editionUrl, const QString& editionLabel,
                              const QPoint& at)
{
    Arm(ActionOpenOwn, ownUrl);
    // A series name with "&" is shown as it is, not taken as a mnemonic.
    QString label = editionLabel;
    // Doubling each "&" makes Qt show it literally.
    label.replace(u'&', QStringLiteral("&&"));
    ActionOpenEdition->setText(QStringLiteral("他の版の所蔵ページを開く（%1）").arg(label));
    Arm(ActionOpenEdition, editionUrl);
    // popup returns at once, unlike exec.
    popup(at);
}

void TRecordChoiceMenu::Arm(QAction* action, const QString& url)
{
    action->setData(url);
    // An address IsBrowsableUrl rejects is still stored but its entry cannot be chosen.
    action->setEnabled(IsBrowsableUrl(url));
}
