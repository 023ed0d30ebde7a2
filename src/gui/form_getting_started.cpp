/*
 * Builds the getting-started dialog from three group boxes and a button row, fills them from the
 * settings, and keeps a per-prefecture library list in step with the Calil key. Checked libraries
 * live in checked_, keyed by shown name and kept apart from the list widget, so changing
 * prefecture redraws the list without losing what was checked elsewhere. A key check is a fetch of
 * the shown prefecture's Calil list through a single loader. Its answer arrives in CalilListLoaded
 * or CalilListFailed, which either take the key as working and merge Calil's systems into the
 * list, or reset and explain. After OK, RegisterCheckedLibraries turns checked_ into registry
 * names.
 */
#include "gui/form_getting_started.h"

#include "calil/calil_library_fetch.h"
#include "calil/calil_library_offer.h"
#include "config/app_config.h"
#include "config/cache_location.h"
#include "gui/help_button_glyph.h"
#include "gui/help_window.h"
#include "gui/layout_scale.h"
#include "gui/url_opener.h"
#include "libraries/library_list.h"
#include "libraries/prefectures.h"
#include "util/text_trim.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data roles above Qt::UserRole carry a Calil system's id and name on each list row; built-in
// libraries get an empty id, because ShowLibraries inserts them with a default-constructed system.
constexpr int kSystemIdRole = Qt::UserRole + 1;
constexpr int kSystemNameRole = Qt::UserRole + 2;
// Shown as a link under the key edit and opened through OpenUrlInBrowser.
const QString kDashboardUrl = QStringLiteral("https://calil.jp/api/dashboard/");

// The key as used for a check: the edit's text with line breaks removed and outer blanks trimmed
// by the two helpers, so a pasted key with a trailing newline is not sent as typed.
QString OneLineKey(const QLineEdit* edit) { return TrimBlanks(WithoutLineBreaks(edit->text())); }

// The one line under each part's title that says what the part is for.
QLabel* Explanation(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text, because LabelCalilVerdict is also made here and shows Calil's own message, which
    // must never be read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Keys are typed in half-width characters; an input method would only get
// in the way.
QLineEdit* KeyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

// Sort key for the new libraries in RegisterCheckedLibraries. A name FindPrefecture does not know
// gets 99, so it follows every known prefecture whose code is below that; the stable sort keeps
// ties in their given order.
int PrefectureOrder(const QString& name)
{
    const TPrefecture* prefecture = FindPrefecture(name);
    return prefecture != nullptr ? prefecture->code : 99;
}

} // namespace

// Construction order matters: the parts create every control before any value is set, and signals
// that would redraw the list are connected only after the controls hold their first values.
TFormGettingStarted::TFormGettingStarted(TAppConfig& config, QWidget* parent) : QDialog(parent), config_(config)
{
    setWindowTitle(QStringLiteral("はじめに"));
    // Modal to the main window only: the help it opens stays usable.
    setWindowModality(Qt::WindowModal);
    const LayoutScale scale(this);
    auto* column = new QVBoxLayout(this);
    column->addWidget(CreateBookDataPart());
    column->addWidget(CreateCalilPart());
    // Stretch 1 gives the library list all the extra height when the dialog grows.
    column->addWidget(CreateLibraryPart(), 1);
    auto* buttons = new QWidget(this);
    CreateButtons(buttons);
    column->addWidget(buttons);
    resize(scale(560), scale(600));

    // What was chosen before, for a reader who comes back from the menu. A
    // bookseller without a key is only the old default: the keyless way is
    // offered instead.
    const TAwsKeys keys = config_.GetAwsKeys();
    // For example, source Amazon with an empty access key id gives false here, so the openBD radio
    // is checked even though the stored source is the bookseller.
    const bool bookseller = config_.GetBookDataSource() == TBookDataSource::Amazon && !keys.accessKeyId.isEmpty();
    (bookseller ? RadioBookDataAmazon : RadioBookDataOpenBd)->setChecked(true);
    EditAwsKeyId->setText(keys.accessKeyId);
    EditSecretAccessKey->setText(keys.secretAccessKey);
    EditCalilAppKey->setText(config_.GetCalilAppKey());
    // Needed even though toggled is connected: when openBD is checked, the Amazon radio was never
    // on, so no toggled signal fires and the key edits would stay enabled.
    FollowBookDataChoice();

    // Names chosen before that the registry knows go into checked_ with an empty system, as
    // built-ins. Unknown names stay only in chosenBefore_, and RegisterCheckedLibraries drops them
    // because they are not in checked_.
    const TLibraryList& libraries = *config_.GetLibraryList();
    chosenBefore_ = config_.GetLibraryNames();
    QString firstPrefecture;
    for (const QString& name : std::as_const(chosenBefore_)) {
        if (const TLibraryRecord* record = libraries.FindRecord(name)) {
            checked_.insert(name, {record->Prefecture, {}});
            if (firstPrefecture.isEmpty())
                firstPrefecture = record->Prefecture;
        }
    }
    // Otherwise the first prefecture where the program knows a library.
    for (const TPrefecture& prefecture : AllPrefectures()) {
        if (firstPrefecture.isEmpty() && !libraries.NamesInPrefecture(prefecture.name).isEmpty())
            firstPrefecture = prefecture.name;
    }
    // findText gives -1 for an unknown or empty name; std::max turns that into the first
    // prefecture rather than no selection.
    ComboPrefecture->setCurrentIndex(std::max(0, ComboPrefecture->findText(firstPrefecture)));
    // Connected only after the index is set, so that setCurrentIndex does not draw the list once
    // before the explicit ShowLibraries call below.
    connect(ComboPrefecture, &QComboBox::currentIndexChanged, this, &TFormGettingStarted::ShowLibraries);
    ShowLibraries();
    // No check is under way yet, so this enables 確認.
    FollowCheckState();
}

TFormGettingStarted::~TFormGettingStarted() = default;

QWidget* TFormGettingStarted::CreateBookDataPart()
{
    auto* part = new QGroupBox(QStringLiteral("書誌情報"), this);
    auto* column = new QVBoxLayout(part);
    column->addWidget(Explanation(QStringLiteral("本の書名・金額・発売日をどこから調べるかを選びます。"), part));
    // Both radios share the parent part and are auto-exclusive, so checking one unchecks the other
    // without a button group.
    RadioBookDataOpenBd = new QRadioButton(QStringLiteral("openBD と国立国会図書館サーチ（キー不要）"), part);
    RadioBookDataAmazon = new QRadioButton(QStringLiteral("Amazon のキー（Access Key ID と Secret Access Key）を使う"), part);
    column->addWidget(RadioBookDataOpenBd);
    column->addWidget(RadioBookDataAmazon);
    auto* keys = new QFormLayout();
    EditAwsKeyId = KeyEdit(part);
    EditSecretAccessKey = KeyEdit(part);
    keys->addRow(QStringLiteral("Access Key ID"), EditAwsKeyId);
    keys->addRow(QStringLiteral("Secret Access Key"), EditSecretAccessKey);
    column->addLayout(keys);
    // Only the Amazon radio is watched: with two exclusive radios it toggles on every change of
    // choice.
    connect(RadioBookDataAmazon, &QRadioButton::toggled, this, &TFormGettingStarted::FollowBookDataChoice);
    return part;
}

QWidget* TFormGettingStarted::CreateCalilPart()
{
    auto* part = new QGroupBox(QStringLiteral("カーリル"), this);
    auto* column = new QVBoxLayout(part);
    column->addWidget(Explanation(
        QStringLiteral("アプリケーションキー（無料）で、全国約7,400の図書館の蔵書と貸出状況が分かります。"), part));
    auto* row = new QHBoxLayout();
    EditCalilAppKey = KeyEdit(part);
    EditCalilAppKey->setPlaceholderText(QStringLiteral("アプリケーションキー"));
    ButtonCheckCalilKey = new QPushButton(QStringLiteral("確認"), part);
    ButtonCheckCalilKey->setToolTip(QStringLiteral("選んだ都道府県の図書館一覧をこのキーでカーリルに問い合わせる"));
    row->addWidget(EditCalilAppKey, 1);
    row->addWidget(ButtonCheckCalilKey);
    column->addLayout(row);
    // Rich text only because of the link; the URL is the constant above, never user or Calil text.
    LabelCalilDashboard = new QLabel(
        QStringLiteral("キーの登録: <a href=\"%1\">%1</a>").arg(kDashboardUrl), part);
    LabelCalilDashboard->setTextFormat(Qt::RichText);
    LabelCalilDashboard->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // QLabel does not open links on its own unless openExternalLinks is set, so the click is
    // routed to the browser here.
    connect(LabelCalilDashboard, &QLabel::linkActivated, this, [](const QString& url) { OpenUrlInBrowser(url); });
    column->addWidget(LabelCalilDashboard);
    // What Calil said of the key; Calil's words are plain text.
    LabelCalilVerdict = Explanation(QString(), part);
    column->addWidget(LabelCalilVerdict);
    connect(ButtonCheckCalilKey, &QPushButton::clicked, this, &TFormGettingStarted::ButtonCheckCalilKeyClick);
    // textEdited fires only for typing, not for setText in the constructor. While a check runs,
    // its "問い合わせています" message is kept instead of being cleared.
    connect(EditCalilAppKey, &QLineEdit::textEdited, this, [this] {
        if (!IsCheckingCalilKey())
            LabelCalilVerdict->clear();
    });
    return part;
}

QWidget* TFormGettingStarted::CreateLibraryPart()
{
    auto* part = new QGroupBox(QStringLiteral("図書館"), this);
    auto* column = new QVBoxLayout(part);
    column->addWidget(Explanation(
        QStringLiteral("都道府県を選び、調べる図書館にチェックを付けます（キーが使えればカーリルの図書館も）。"), part));
    ComboPrefecture = new QComboBox(part);
    // Items follow AllPrefectures order and carry the plain names that the constructor's findText
    // and ShownPrefecture rely on.
    for (const TPrefecture& prefecture : AllPrefectures())
        ComboPrefecture->addItem(prefecture.name);
    column->addWidget(ComboPrefecture);
    ListLibraries = new QListWidget(part);
    column->addWidget(ListLibraries, 1);
    // itemChanged also fires when ShowLibraries creates items and sets check states;
    // LibraryItemChanged ignores those through showing_.
    connect(ListLibraries, &QListWidget::itemChanged, this, &TFormGettingStarted::LibraryItemChanged);
    return part;
}

void TFormGettingStarted::CreateButtons(QWidget* row)
{
    QStyle* style = QApplication::style();
    BtnHelp = new QPushButton(HelpButtonGlyph(), QStringLiteral("ヘルプ(&H)"), row);
    BtnOk = new QPushButton(style->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), row);
    BtnCancel = new QPushButton(style->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("キャンセル"), row);
    // Enter in a key's edit confirms nothing: a half-typed key stays half-typed.
    for (QPushButton* button : {BtnHelp, BtnOk, BtnCancel, ButtonCheckCalilKey})
        button->setAutoDefault(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BtnHelp);
    layout->addStretch(1);
    layout->addWidget(BtnOk);
    layout->addWidget(BtnCancel);

    // One lambda serves both the help button and F1; the shortcut belongs to the dialog, so it
    // works wherever the focus is inside it.
    const auto showHelp = [] { THelpWindow::ShowContext(THelpWindow::kContextGettingStarted); };
    connect(BtnHelp, &QPushButton::clicked, this, showHelp);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, showHelp);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormGettingStarted::FollowBookDataChoice()
{
    // The key edits keep their text when disabled, so switching back to the bookseller restores
    // what was typed.
    const bool bookseller = RadioBookDataAmazon->isChecked();
    EditAwsKeyId->setEnabled(bookseller);
    EditSecretAccessKey->setEnabled(bookseller);
}

TBookDataSource TFormGettingStarted::SelectedBookDataSource() const
{
    // Only the two choices offered in this dialog can come out: Amazon when its radio is on,
    // openBD otherwise.
    return RadioBookDataAmazon->isChecked() ? TBookDataSource::Amazon : TBookDataSource::OpenBd;
}

QString TFormGettingStarted::ShownPrefecture() const { return ComboPrefecture->currentText(); }

// Rebuilds the list for the prefecture in the combo from built-ins and any Calil list in hand.
// Check marks come from checked_, never from the widget, and a working key brings in Calil's list
// when none is held yet.
void TFormGettingStarted::ShowLibraries()
{
    const QString prefecture = ShownPrefecture();
    TLibraryList& libraries = *config_.GetLibraryList();
    // By name, as the library selection lists them: what the program knows,
    // then what Calil adds.
    QMap<QString, TCalilSystem> offers;
    // Built-ins go in first with an empty system. A Calil system whose name is already present is
    // skipped below, so the built-in entry wins on a clash. QMap keeps every name sorted.
    for (const QString& name : libraries.NamesInPrefecture(prefecture))
        offers.insert(name, {});
    if (const auto list = calilLists_.constFind(prefecture); list != calilLists_.cend()) {
        for (const TCalilSystem& system : OfferableCalilSystems(libraries, *list)) {
            if (!offers.contains(system.name))
                offers.insert(system.name, system);
        }
    }

    // Set while items are created and checked so that LibraryItemChanged leaves checked_ alone;
    // clear() also removes items without changing checked_.
    showing_ = true;
    ListLibraries->clear();
    for (auto offer = offers.cbegin(); offer != offers.cend(); ++offer) {
        // Names from Calil are plain text; a list item never reads markup.
        auto* item = new QListWidgetItem(offer.key(), ListLibraries);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Checks made in other prefectures survive a change of prefecture because they are kept in
        // checked_, not in the widget.
        item->setCheckState(checked_.contains(offer.key()) ? Qt::Checked : Qt::Unchecked);
        item->setData(kSystemIdRole, offer.value().systemId);
        item->setData(kSystemNameRole, offer.value().systemName);
    }
    showing_ = false;

    // With a key that works, every prefecture shown brings Calil's list.
    if (!workingKey_.isEmpty() && !calilLists_.contains(prefecture)) {
        if (const auto cached = TCalilLibraryCache(DefaultCacheFolder()).Read(prefecture))
            CalilListLoaded(prefecture, *cached);
        else
            FetchCalilList(prefecture, workingKey_);
    }
}

void TFormGettingStarted::LibraryItemChanged(QListWidgetItem* item)
{
    if (showing_)
        return;
    // Unchecking removes the entry by its shown text, whatever prefecture it was checked in.
    if (item->checkState() != Qt::Checked) {
        checked_.remove(item->text());
        return;
    }
    // Built from the item's two roles and its text; a built-in row yields an empty id, which later
    // marks it as needing no registration.
    TCalilSystem system{item->data(kSystemIdRole).toString(), item->text(), item->data(kSystemNameRole).toString()};
    checked_.insert(item->text(), {ShownPrefecture(), system});
}

void TFormGettingStarted::ButtonCheckCalilKeyClick()
{
    const QString key = OneLineKey(EditCalilAppKey);
    // An empty key only asks for input; no loader is made and the check stays idle.
    if (key.isEmpty()) {
        LabelCalilVerdict->setText(QStringLiteral("アプリケーションキーを入力してください。"));
        return;
    }
    // A check of another key makes the one under way go unheard.
    loader_.reset();
    // Marks this prefecture's fetch as the check; whichever answer names it settles the verdict.
    checking_ = ShownPrefecture();
    LabelCalilVerdict->setText(QStringLiteral("カーリルに問い合わせています…"));
    // loader_ is null after the reset, so FetchCalilList builds a new loader bound to this key.
    FetchCalilList(checking_, key);
    FollowCheckState();
}

void TFormGettingStarted::FetchCalilList(const QString& prefecture, const QString& appKey)
{
    // A loader is made once per key: later fetches reuse it, so appKey matters only here. For
    // example, after a check with key A, browsing to another prefecture fetches with A through the
    // same loader.
    if (loader_ == nullptr) {
        const TEndpoints& endpoints = config_.GetEndpoints();
        loader_ = std::make_unique<TCalilLibraryLoader>(
            TCalilListSource{endpoints.CalilBaseUrl(), appKey, DefaultCacheFolder(), config_.GetProxySettings()});
        connect(loader_.get(), &TCalilLibraryLoader::Loaded, this, &TFormGettingStarted::CalilListLoaded);
        connect(loader_.get(), &TCalilLibraryLoader::Failed, this, &TFormGettingStarted::CalilListFailed);
        // Remembered so that CalilListLoaded can adopt the key as working once a checked fetch
        // succeeds.
        loaderKey_ = appKey;
    }
    loader_->Load(prefecture);
}

bool TFormGettingStarted::IsCheckingCalilKey() const { return !checking_.isEmpty(); }

// Keeps 確認 disabled while a check is waiting, so only one check is ever outstanding.
void TFormGettingStarted::FollowCheckState() { ButtonCheckCalilKey->setEnabled(!IsCheckingCalilKey()); }

void TFormGettingStarted::CalilListLoaded(const QString& prefecture, const std::vector<TCalilSystem>& systems)
{
    // A list for the prefecture under check means the key was accepted: the loader's key becomes
    // the working one that later prefectures fetch with.
    const bool checked = prefecture == checking_;
    if (checked) {
        checking_.clear();
        workingKey_ = loaderKey_;
        LabelCalilVerdict->setText(KeyWorksText(prefecture, int(systems.size())));
        FollowCheckState();
    }
    // Done for every list, checked or merely browsed, before the list is stored.
    ConfirmBuiltInSystemIds(*config_.GetLibraryList(), systems);
    calilLists_.insert(prefecture, systems);
    // A reader who moved on while the key was checked gets the list of the
    // prefecture now shown.
    if (checked || prefecture == ShownPrefecture())
        ShowLibraries();
}

void TFormGettingStarted::CalilListFailed(const QString& prefecture, const QString& message, TCalilFetchFailure kind)
{
    // A failure outside the check comes from browsing with a key already known to work; only a
    // message is shown, and the built-in libraries stay listed.
    if (prefecture != checking_) {
        // A later prefecture's list: the built-ins stay on offer.
        LabelCalilVerdict->setText(
            QStringLiteral("カーリルから%1の図書館一覧を取得できませんでした: %2").arg(prefecture, message));
        return;
    }
    checking_.clear();
    FollowCheckState();
    switch (kind) {
    // The key is forgotten with every Calil list it brought, and the list is redrawn with
    // built-ins only; checked_ is left as it is.
    case TCalilFetchFailure::KeyRefused:
        // Calil's systems were offered for a key that works; this one does not.
        workingKey_.clear();
        calilLists_.clear();
        ShowLibraries();
        LabelCalilVerdict->setText(KeyRefusedText());
        return;
    case TCalilFetchFailure::Unreachable: LabelCalilVerdict->setText(UnreachableText()); return;
    case TCalilFetchFailure::Other:
        LabelCalilVerdict->setText(QStringLiteral("カーリルに確認できませんでした: %1").arg(message));
        return;
    }
}

// Builds the final name list in two passes: first the names chosen before that are still checked,
// in their old order; then the new ones sorted by prefecture code.
QStringList TFormGettingStarted::RegisterCheckedLibraries()
{
    QStringList names;
    for (const QString& name : std::as_const(chosenBefore_)) {
        if (checked_.contains(name))
            names.append(name);
    }
    std::vector<std::pair<QString, TOffer>> added;
    for (auto entry = checked_.cbegin(); entry != checked_.cend(); ++entry) {
        if (!chosenBefore_.contains(entry.key()))
            added.emplace_back(entry.key(), entry.value());
    }
    // stable_sort keeps QMap's name order within each prefecture, so for example two new libraries
    // in one prefecture stay alphabetical after the sort.
    std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) {
        return PrefectureOrder(a.second.prefecture) < PrefectureOrder(b.second.prefecture);
    });
    TLibraryList& libraries = *config_.GetLibraryList();
    for (const auto& [name, offer] : added) {
        // A built-in keeps its name. A Calil system is registered, and the returned name is
        // skipped when empty or already present, so no name appears twice.
        const QString known = offer.system.systemId.isEmpty()
                                  ? name
                                  : RegisterChosenCalilSystem(libraries, offer.prefecture, offer.system);
        if (!known.isEmpty() && !names.contains(known))
            names.append(known);
    }
    return names;
}
