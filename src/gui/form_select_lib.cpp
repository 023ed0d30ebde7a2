/*
 * A dialog for choosing libraries by prefecture, with a tree of regions and their prefectures on
 * one side and, on the other, one hidden checkable list per prefecture, of which at most one shows
 * at a time. Each non-spontaneous showing rebuilds everything from the config set by SetConfig:
 * the known library names, which of them are checked, and whether a Calil app key allows fetching.
 * With Calil on, showing a prefecture's list merges Calil's systems into it, either from the cache
 * at once or later through the loader's Loaded and Failed signals. OK walks every list in tree
 * order, registers the checked Calil systems as known libraries, and saves the checked names to
 * the config.
 */
#include "gui/form_select_lib.h"

#include "calil/calil_library_fetch.h"
#include "calil/calil_library_offer.h"
#include "config/app_config.h"
#include "config/cache_location.h"
#include "gui/guarded_selection_model.h"
#include "gui/help_button_glyph.h"
#include "gui/help_window.h"
#include "gui/layout_scale.h"
#include "libraries/library_list.h"
#include "libraries/prefectures.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Every item of a list, in order.
QList<QListWidgetItem*> Items(const QListWidget& box)
{
    // Pointers only; the items stay owned by the list.
    QList<QListWidgetItem*> items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.item(i));
    return items;
}

} // namespace

TFormSelectLib::TFormSelectLib(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("図書館選択"));
    // Modal to the main window only: the help it opens stays usable.
    setWindowModality(Qt::WindowModal);
    // The layout comes first, because the buttons are laid out in PanelButton, which CreateLayout
    // creates.
    CreateLayout();
    CreateButtons();
    const LayoutScale scale(this);
    // Sizes throughout are design pixels passed through LayoutScale, so the dialog keeps its
    // proportions at any screen scale.
    resize(scale(426), scale(293));
}

void TFormSelectLib::CreateLayout()
{
    const LayoutScale scale(this);
    // The prefecture panel stretches, while the button strip and the status bar below it keep
    // fixed heights.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QWidget(this);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(scale(4), scale(4), scale(4), 0);
    row->setSpacing(scale(4));
    column->addWidget(Panel1, 1);

    GroupBox1 = new QGroupBox(QStringLiteral("都道府県選択"), Panel1);
    // The tree's group keeps a fixed width; the library group beside it takes the rest of the row
    // (stretch 1 below).
    GroupBox1->setFixedWidth(scale(209));
    auto* treeLayout = new QVBoxLayout(GroupBox1);
    TreeViewPref = new QTreeWidget(GroupBox1);
    TreeViewPref->setHeaderHidden(true);
    TreeViewPref->setColumnCount(1);
    TreeViewPref->setIndentation(scale(19));
    TreeViewPref->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewPref->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeViewPref->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeViewPref->setAllColumnsShowFocus(true);
    // The view's own selection model is kept so it can be deleted once replaced, because
    // setSelectionModel does not delete the model it replaces.
    QItemSelectionModel* const defaultSelection = TreeViewPref->selectionModel();
    // The guarded model asks TreeViewPrefChanging before letting an index be selected, so a region
    // node can never become the selection.
    auto* selection = new TGuardedSelectionModel(
        TreeViewPref->model(),
        [this](const QModelIndex& index) { return TreeViewPrefChanging(TreeViewPref->itemFromIndex(index)); },
        TreeViewPref);
    TreeViewPref->setSelectionModel(selection);
    delete defaultSelection;
    // Connected on the new model; when nothing is selected, value(0) gives null, which
    // TreeViewPrefChange accepts.
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this] { TreeViewPrefChange(TreeViewPref->selectedItems().value(0)); });
    treeLayout->addWidget(TreeViewPref);
    row->addWidget(GroupBox1);

    GroupBoxLibrary = new QGroupBox(QStringLiteral("図書館選択"), Panel1);
    // Only the layout is set up here; CreateCheckList stacks each prefecture's list into it.
    new QVBoxLayout(GroupBoxLibrary);
    row->addWidget(GroupBoxLibrary, 1);

    PanelButton = new QWidget(this);
    PanelButton->setFixedHeight(scale(42));
    column->addWidget(PanelButton);

    // Only a resizing grip: nothing is ever shown in it.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFixedHeight(scale(19));
    StatusBar1->setSizeGripEnabled(true);
    column->addWidget(StatusBar1);
}

void TFormSelectLib::CreateButtons()
{
    const LayoutScale scale(this);
    QStyle* style = QApplication::style();
    BitBtn1 = new QPushButton(HelpButtonGlyph(), QStringLiteral("ヘルプ(&H)"), PanelButton);
    BtnOk = new QPushButton(style->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), PanelButton);
    BtnCancel = new QPushButton(style->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("キャンセル"), PanelButton);
    BitBtn1->setFixedSize(scale(75), scale(25));
    BtnOk->setFixedSize(scale(75), scale(25));
    BtnCancel->setFixedSize(scale(83), scale(25));
    // Hidden until FollowCalilState finds Calil enabled.
    ButtonRefreshCalil = new QPushButton(style->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("一覧を更新"), PanelButton);
    ButtonRefreshCalil->setFixedHeight(scale(25));
    // Left out of auto-default so Enter still reaches OK while this button has focus.
    ButtonRefreshCalil->setAutoDefault(false);
    ButtonRefreshCalil->setToolTip(QStringLiteral("この都道府県の図書館一覧をカーリルから取得し直す"));
    ButtonRefreshCalil->setVisible(false);
    // Enter presses OK, Escape closes as キャンセル does (QDialog's own).
    BitBtn1->setAutoDefault(false);
    BtnOk->setDefault(true);

    auto* row = new QHBoxLayout(PanelButton);
    row->setContentsMargins(scale(10), scale(11), scale(15), 0);
    row->setSpacing(0);
    row->addWidget(BitBtn1, 0, Qt::AlignTop);
    row->addSpacing(scale(6));
    row->addWidget(ButtonRefreshCalil, 0, Qt::AlignTop);
    row->addStretch(1);
    row->addWidget(BtnOk, 0, Qt::AlignTop);
    row->addSpacing(scale(6));
    row->addWidget(BtnCancel, 0, Qt::AlignTop);

    // Shared by the help button and F1, so both open the same help page.
    const auto showHelp = [] { THelpWindow::ShowContext(THelpWindow::kContextLibrarySelection); };
    connect(BitBtn1, &QPushButton::clicked, this, showHelp);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, showHelp);
    connect(BtnOk, &QPushButton::clicked, this, &TFormSelectLib::BtnOkClick);
    // Cancel leaves the config untouched.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonRefreshCalil, &QPushButton::clicked, this, &TFormSelectLib::ButtonRefreshCalilClick);
}

void TFormSelectLib::SetConfig(TAppConfig* config) { config_ = config; }

void TFormSelectLib::showEvent(QShowEvent* event)
{
    // A window coming back from being minimised keeps the user's checks.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFormSelectLib::FormShow()
{
    TreeViewPref->clear();
    // The tree is cleared while the old lists still exist, since clearing may change the selection
    // and TreeViewPrefChange then walks prefListBoxes_.
    qDeleteAll(prefListBoxes_);
    prefListBoxes_.clear();
    regionPrefs_.clear();
    calilMerged_.clear();
    delete loader_; // a fetch of an earlier showing goes unheard
    loader_ = nullptr;
    StatusBar1->clearMessage();

    const TLibraryList* libraries = config_ != nullptr ? config_->GetLibraryList() : nullptr;
    const QStringList selected = config_ != nullptr ? config_->GetLibraryNames() : QStringList();
    // Calil is used only when the app key is non-empty; a null config turns it off.
    calilEnabled_ = config_ != nullptr && !config_->GetCalilAppKey().isEmpty();
    if (calilEnabled_) {
        const TEndpoints& endpoints = config_->GetEndpoints();
        // Parented to the dialog and deleted on the next showing, so its signals reach only this
        // showing's lists.
        loader_ = new TCalilLibraryLoader(
            {endpoints.CalilBaseUrl(), config_->GetCalilAppKey(), DefaultCacheFolder(), config_->GetProxySettings()}, this);
        connect(loader_, &TCalilLibraryLoader::Loaded, this, &TFormSelectLib::MergeCalilList);
        connect(loader_, &TCalilLibraryLoader::Failed, this, &TFormSelectLib::CalilListFailed);
    }

    // A prefecture is offered when it has a library to choose: with Calil
    // every one does; otherwise those of the libraries the program knows.
    QMap<QString, QStringList> namesOf;
    for (const TPrefecture& prefecture : AllPrefectures()) {
        const QStringList names = libraries != nullptr ? libraries->NamesInPrefecture(prefecture.name) : QStringList();
        // Without Calil, a prefecture with no known library is left out. With a null config and no
        // Calil, every prefecture is left out and the tree stays empty.
        if (names.isEmpty() && !calilEnabled_)
            continue;
        regionPrefs_[prefecture.region].append(prefecture.name);
        // With Calil, the list may be empty here and filled later by MergeCalilList.
        namesOf.insert(prefecture.name, names);
    }
    for (auto region = regionPrefs_.cbegin(); region != regionPrefs_.cend(); ++region) {
        auto* regionNode = new QTreeWidgetItem(TreeViewPref, {region.key()});
        for (const QString& prefecture : region.value()) {
            new QTreeWidgetItem(regionNode, {prefecture});
            // Region nodes get no list, so selecting one could show nothing; the guarded selection
            // keeps them unselectable anyway.
            prefListBoxes_.insert(prefecture, CreateCheckList(namesOf.value(prefecture), selected));
        }
    }
    // Expanded so every prefecture is in view without clicks.
    TreeViewPref->expandAll();
    // Selecting the first prefecture runs TreeViewPrefChange, which shows its list and may start a
    // Calil fetch.
    SelectFirstPrefecture(selected);
    FollowCalilState();
}

void TFormSelectLib::SelectFirstPrefecture(const QStringList& selected)
{
    // With Calil's 47 prefectures, the one of the first chosen library is
    // where the reader is likely to go on.
    if (calilEnabled_ && !selected.isEmpty()) {
        // calilEnabled_ already implies a non-null config_. An unknown first name gives null and
        // falls through to the default choice.
        const TLibraryRecord* first = config_->GetLibraryList()->FindRecord(selected.first());
        const QList<QTreeWidgetItem*> nodes =
            first != nullptr ? TreeViewPref->findItems(first->Prefecture, Qt::MatchExactly | Qt::MatchRecursive)
                             : QList<QTreeWidgetItem*>();
        if (!nodes.isEmpty()) {
            TreeViewPref->setCurrentItem(nodes.first());
            return;
        }
    }
    // The first prefecture of the first region.
    QTreeWidgetItemIterator node(TreeViewPref);
    // The iterator walks items depth first, so the item after the first region is that region's
    // first prefecture; every region node has at least one child. In an empty tree the first item
    // is null and nothing is selected.
    if (*node != nullptr && *++node != nullptr)
        TreeViewPref->setCurrentItem(*node);
}

QListWidget* TFormSelectLib::CreateCheckList(const QStringList& libraries, const QStringList& selected)
{
    // Created hidden in the shared layout; TreeViewPrefChange shows one list at a time.
    auto* box = new QListWidget(GroupBoxLibrary);
    box->setVisible(false);
    GroupBoxLibrary->layout()->addWidget(box);
    for (const QString& name : libraries) {
        // Names from Calil are plain text; a list item never reads markup.
        auto* item = new QListWidgetItem(name, box);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Checked when the name is among the config's chosen names; a name found in two
        // prefectures is checked in both.
        item->setCheckState(selected.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    return box;
}

bool TFormSelectLib::TreeViewPrefChanging(const QTreeWidgetItem* node) const
{
    // Only childless nodes, which are prefectures, are selectable. A null item is refused.
    return node != nullptr && node->childCount() == 0;
}

void TFormSelectLib::TreeViewPrefChange(const QTreeWidgetItem* node)
{
    // Hide every list first, so at most one remains visible after this.
    for (QListWidget* box : std::as_const(prefListBoxes_))
        box->setVisible(false);
    if (node != nullptr) {
        // value() gives null for a name without a list, such as a region's.
        if (QListWidget* box = prefListBoxes_.value(node->text(0))) {
            box->setVisible(true);
            // The first time a prefecture shows, its Calil list is fetched or read from the cache.
            EnsureCalilList(node->text(0));
        }
    }
    FollowCalilState();
}

QString TFormSelectLib::ShownPrefecture() const
{
    for (auto box = prefListBoxes_.cbegin(); box != prefListBoxes_.cend(); ++box) {
        // isHidden rather than isVisible, because isVisible is false for every list while the
        // dialog itself is hidden. With at most one list shown, the first one not hidden is the
        // answer; an empty string means none.
        if (!box.value()->isHidden())
            return box.key();
    }
    return QString();
}

void TFormSelectLib::EnsureCalilList(const QString& prefecture)
{
    // Nothing is done when the list has already been merged or a load is already in flight.
    // calilEnabled_ is only true when loader_ was created alongside it.
    if (!calilEnabled_ || calilMerged_.contains(prefecture) || loader_->IsLoading(prefecture))
        return;
    // A cached list merges at once without the network; only the refresh button fetches past a
    // cache hit.
    const std::optional<std::vector<TCalilSystem>> cached = TCalilLibraryCache(DefaultCacheFolder()).Read(prefecture);
    if (cached)
        MergeCalilList(prefecture, *cached);
    else
        FetchCalilList(prefecture);
}

void TFormSelectLib::FetchCalilList(const QString& prefecture)
{
    // The message names the prefecture, so MergeCalilList clears only its own message.
    StatusBar1->showMessage(QStringLiteral("カーリルから%1の図書館一覧を取得しています…").arg(prefecture));
    loader_->Load(prefecture);
    // Disables refresh while this prefecture loads.
    FollowCalilState();
}

void TFormSelectLib::ButtonRefreshCalilClick()
{
    const QString prefecture = ShownPrefecture();
    // The same conditions that enable the button; the fetch runs even when the prefecture has
    // already been merged, so the list is refreshed.
    if (calilEnabled_ && !prefecture.isEmpty() && !loader_->IsLoading(prefecture))
        FetchCalilList(prefecture);
}

void TFormSelectLib::MergeCalilList(const QString& prefecture, const std::vector<TCalilSystem>& systems)
{
    QListWidget* box = prefListBoxes_.value(prefecture);
    // A result for a prefecture with no list, or arriving without a config, is ignored.
    if (box == nullptr || config_ == nullptr)
        return;
    calilMerged_.insert(prefecture);
    // A message about another prefecture's fetch stays.
    if (StatusBar1->currentMessage().contains(prefecture))
        StatusBar1->clearMessage();
    TLibraryList& libraries = *config_->GetLibraryList();
    ConfirmBuiltInSystemIds(libraries, systems);

    // The list again in name order, checks kept: what the program knows,
    // then each system of Calil's list that is not one of them.
    QMap<QString, QListWidgetItem*> byName;
    // takeItem hands the items back without deleting them, so their check states survive the
    // re-sort.
    while (box->count() > 0) {
        QListWidgetItem* item = box->takeItem(0);
        byName.insert(item->text(), item);
    }
    for (const TCalilSystem& system : OfferableCalilSystems(libraries, systems)) {
        // A known library's item wins over a Calil system with the same name. A second merge after
        // a refresh finds its earlier Calil items here too, so no duplicates appear.
        if (byName.contains(system.name))
            continue;
        auto* item = new QListWidgetItem(system.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // SystemIdRole marks the item as Calil's; RegisterCheckedItem reads it on OK.
        item->setData(SystemIdRole, system.systemId);
        item->setData(SystemNameRole, system.systemName);
        byName.insert(system.name, item);
    }
    // The map is read in key order, so known "B" and "A" plus Calil's "C" come back as A, B, C.
    for (QListWidgetItem* item : std::as_const(byName))
        box->addItem(item);
    FollowCalilState();
}

void TFormSelectLib::CalilListFailed(const QString& prefecture, const QString& message)
{
    // The libraries the program knows stay on offer; the reader may try again.
    StatusBar1->showMessage(QStringLiteral("カーリルから%1の図書館一覧を取得できませんでした: %2").arg(prefecture, message));
    // Re-enables refresh once the loader has stopped loading this prefecture.
    FollowCalilState();
}

void TFormSelectLib::FollowCalilState()
{
    ButtonRefreshCalil->setVisible(calilEnabled_);
    const QString shown = ShownPrefecture();
    // Disabled when no prefecture shows or that prefecture is loading.
    ButtonRefreshCalil->setEnabled(calilEnabled_ && !shown.isEmpty() && loader_ != nullptr && !loader_->IsLoading(shown));
}

void TFormSelectLib::BtnOkClick()
{
    // Prefectures in tree order, each list in its own (name) order; names
    // that no list offers are dropped.
    QStringList names;
    for (QTreeWidgetItemIterator node(TreeViewPref); *node != nullptr; ++node) {
        // The iterator also visits region nodes; these have no list and are skipped.
        const QListWidget* box = prefListBoxes_.value((*node)->text(0));
        if (box == nullptr)
            continue;
        for (const QListWidgetItem* item : Items(*box)) {
            if (item->checkState() == Qt::Checked)
                names.append(RegisterCheckedItem((*node)->text(0), *item));
        }
    }
    // Any empty name is removed before saving.
    names.removeAll(QString());
    if (config_ != nullptr)
        config_->SetLibraryNames(names);
    // With a null config, the dialog closes without saving anything.
    accept();
}

QString TFormSelectLib::RegisterCheckedItem(const QString& prefecture, const QListWidgetItem& item)
{
    const QString systemId = item.data(SystemIdRole).toString();
    // An item without a system ID is a known library, saved by its text.
    if (systemId.isEmpty() || config_ == nullptr)
        return item.text();
    // Chosen from Calil's list: from now on a library the program knows.
    return RegisterChosenCalilSystem(*config_->GetLibraryList(), prefecture,
                                     {systemId, item.text(), item.data(SystemNameRole).toString()});
}
